// Base64 encoding, acceptance and decoding over one alphabet.
#include "boundary/base64.h"

#include <array>

namespace zun {

namespace {

// The position of each character is its six-bit value, from 'A' at 0 to '/' at 63.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Any value above 63 can mark a non-alphabet byte, since real sextets fit in 0 to 63.
constexpr uint8_t kNotInAlphabet = 0xFF;

// Built at compile time. Every byte first maps to the marker, then each alphabet character maps to
// its index. '=' therefore stays marked, and callers handle it separately.
constexpr std::array<uint8_t, 256> MakeDecodeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& entry : table) {
    entry = kNotInAlphabet;
  }
  for (uint8_t index = 0; index < 64; ++index) {
    table[static_cast<uint8_t>(kAlphabet[index])] = index;
  }
  return table;
}

constexpr std::array<uint8_t, 256> kDecodeTable = MakeDecodeTable();

uint32_t SextetOf(char character) {
  const uint8_t sextet = kDecodeTable[static_cast<uint8_t>(character)];
  // Non-alphabet characters decode as zero bits rather than failing, so validity must be checked
  // with IsBase64Text beforehand.
  return sextet == kNotInAlphabet ? 0 : sextet;
}

}  // namespace

void AppendBase64(std::string& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The output length is exact: 4 input bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve(out.size() + (size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    // Three bytes form 24 bits, which are then cut into four sextets from the highest down.
    const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(kAlphabet[(group >> 6) & 63]);
    out.push_back(kAlphabet[group & 63]);
  }
  const size_t rest = size - i;
  if (rest == 0) return;
  // A missing byte counts as zero. One byte 0x4D gives group 0x4D0000, whose sextets 19 and 16
  // become "TQ", then "==" follows.
  uint32_t group = uint32_t{bytes[i]} << 16;
  if (rest == 2) group |= uint32_t{bytes[i + 1]} << 8;
  out.push_back(kAlphabet[(group >> 18) & 63]);
  out.push_back(kAlphabet[(group >> 12) & 63]);
  // Two leftover bytes yield three characters and one "="; one leftover byte yields two characters
  // and "==".
  out.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
  out.push_back('=');
}

std::string EncodeBase64(const void* data, size_t size) {
  std::string text;
  AppendBase64(text, data, size);
  return text;
}

bool IsBase64Text(std::string_view text) {
  for (const char character : text) {
    // '=' passes wherever it appears; only characters outside the alphabet are rejected.
    if (character != '=' && kDecodeTable[static_cast<uint8_t>(character)] == kNotInAlphabet) {
      return false;
    }
  }
  return true;
}

std::vector<uint8_t> DecodeBase64(std::string_view text) {
  // Everything from the first '=' onward is dropped: "TQ==QQ" decodes as "TQ" alone.
  const size_t padding = text.find('=');
  if (padding != std::string_view::npos) {
    text = text.substr(0, padding);
  }
  std::vector<uint8_t> bytes;
  // Full groups give three bytes each, and the tail adds at most two.
  bytes.reserve(text.size() / 4 * 3 + 2);
  size_t at = 0;
  for (; at + 4 <= text.size(); at += 4) {
    const uint32_t group = SextetOf(text[at]) << 18 | SextetOf(text[at + 1]) << 12 |
                           SextetOf(text[at + 2]) << 6 | SextetOf(text[at + 3]);
    bytes.push_back(static_cast<uint8_t>(group >> 16));
    bytes.push_back(static_cast<uint8_t>(group >> 8));
    bytes.push_back(static_cast<uint8_t>(group));
  }
  const size_t rest = text.size() - at;
  // A lone final character carries only 6 bits, less than a byte, so it adds nothing. "TQ" gives
  // 19 << 18 | 16 << 12 = 0x4D0000, whose top byte is 0x4D.
  if (rest >= 2) {
    uint32_t group = SextetOf(text[at]) << 18 | SextetOf(text[at + 1]) << 12;
    if (rest == 3) {
      group |= SextetOf(text[at + 2]) << 6;
    }
    bytes.push_back(static_cast<uint8_t>(group >> 16));
    if (rest == 3) {
      bytes.push_back(static_cast<uint8_t>(group >> 8));
    }
  }
  return bytes;
}

}  // namespace zun
