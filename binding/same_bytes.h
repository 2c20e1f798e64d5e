// Equality of two short texts of one length, the comparison at the heart of
// every intern-table probe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zun {

namespace same_bytes_detail {

// Equal first and last sizeof(Word) bytes of two texts of `length` bytes,
// sizeof(Word) <= length <= 2 * sizeof(Word): two overlapping loads cover
// the whole text.
template <typename Word>
[[nodiscard]] inline bool SameHeadAndTail(const char* a, const char* b, size_t length) {
  Word a0, b0, a1, b1;
  std::memcpy(&a0, a, sizeof(Word));
  std::memcpy(&b0, b, sizeof(Word));
  std::memcpy(&a1, a + length - sizeof(Word), sizeof(Word));
  std::memcpy(&b1, b + length - sizeof(Word), sizeof(Word));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

}  // namespace same_bytes_detail

// Equal bytes of two texts of `length` bytes. Most texts are short: words
// compared inline beat the call to memcmp there.
[[nodiscard]] inline bool SameBytes(const char* a, const char* b, size_t length) {
  using same_bytes_detail::SameHeadAndTail;
  if (length > 16) return std::memcmp(a, b, length) == 0;
  if (length >= 8) return SameHeadAndTail<uint64_t>(a, b, length);
  if (length >= 4) return SameHeadAndTail<uint32_t>(a, b, length);
  for (size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace zun
