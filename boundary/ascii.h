// The ASCII rules the wire's texts follow whatever the locale: header names,
// media types and method names compare without case; escapes and numbers
// spell hex digits. Standard library only, so every folder may include it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zun {

[[nodiscard]] constexpr char AsciiLower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

[[nodiscard]] inline std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& character : lower) character = AsciiLower(character);
  return lower;
}

[[nodiscard]] constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t index = 0; index < a.size(); ++index) {
    if (AsciiLower(a[index]) != AsciiLower(b[index])) return false;
  }
  return true;
}

[[nodiscard]] constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// What HexDigitValue answers for a character that is no hex digit.
inline constexpr uint32_t kNotHexDigit = 16;

[[nodiscard]] constexpr uint32_t HexDigitValue(char character) {
  if (character >= '0' && character <= '9') return static_cast<uint32_t>(character - '0');
  if (character >= 'a' && character <= 'f') return static_cast<uint32_t>(character - 'a' + 10);
  if (character >= 'A' && character <= 'F') return static_cast<uint32_t>(character - 'A' + 10);
  return kNotHexDigit;
}

}  // namespace zun
