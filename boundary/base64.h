// Base64 with the standard alphabet and "=" padding: how a blob is written as
// text (JSON, canonical text) and read back from it. Needs nothing beyond the
// standard library, so every folder may include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zun {

// Appends the encoding of `size` bytes at `data`, padded to groups of four.
void AppendBase64(std::string& out, const void* data, size_t size);
[[nodiscard]] std::string EncodeBase64(const void* data, size_t size);

// True when every character is A-Z, a-z, 0-9, "+", "/" or "=". Placement of
// "=" is not checked: decoding stops at the first one.
[[nodiscard]] bool IsBase64Text(std::string_view text);

// Decodes up to the first "=" (or the end). Each full group of four
// characters gives three bytes, a final group of two or three gives one or
// two, a final single character gives nothing. Characters outside the
// alphabet count as zero bits; check with IsBase64Text first.
[[nodiscard]] std::vector<uint8_t> DecodeBase64(std::string_view text);

}  // namespace zun
