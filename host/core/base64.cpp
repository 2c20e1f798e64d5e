// Standard base64 with padding.
#include "host/core/base64.h"

#include <cstdint>

namespace zun::host {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

// Turns each full 3-byte group into 4 alphabet characters, then pads the 1 or 2 bytes left over.
// For example, 5 bytes give one full group plus 2 left over, 8 characters in all.
std::string EncodeBase64(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::string text;
  // The exact output length: (size + 2) / 3 * 4, so 4 bytes give 8 characters and 0 bytes give 0.
  text.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += kAlphabet[(group >> 6) & 63];
    text += kAlphabet[group & 63];
  }
  const size_t rest = size - i;
  if (rest == 0) return text;
  // One byte left over gives two characters plus "=="; two bytes give three characters plus "=".
  const uint32_t group = (uint32_t{bytes[i]} << 16) | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
  text += kAlphabet[(group >> 18) & 63];
  text += kAlphabet[(group >> 12) & 63];
  text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
  text += '=';
  return text;
}

}  // namespace zun::host
