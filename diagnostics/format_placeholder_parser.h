// Reading one placeholder of a positional format: which arguments it refers
// to (its own, and those of a `*` width or precision) and its printf
// specification, copied into the formatter's context.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "diagnostics/format_positional.h"

namespace zun::format_detail {

// Numbers in a format saturate here; any larger width already covers a whole buffer.
inline constexpr int64_t kNumberCeiling = int64_t{1} << 40;

[[nodiscard]] inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits, saturating at kNumberCeiling.
inline int64_t ReadNumber(const char*& cursor) {
  int64_t number = 0;
  while (IsDigit(*cursor)) {
    number = std::min<int64_t>(number * 10 + (*cursor - '0'), kNumberCeiling);
    ++cursor;
  }
  return number;
}

// Argument numbers a placeholder refers to; 0 means "none".
struct PlaceholderReferences {
  uint64_t argument = 0;
  uint64_t widthArgument = 0;
  uint64_t precisionArgument = 0;
};

class PlaceholderParser {
 public:
  // `counter` is the implicit argument number, shared by the placeholders of
  // one format and their `*` amounts.
  PlaceholderParser(FormatContext& context, size_t count, uint64_t& counter)
      : context_(context), count_(count), counter_(counter) {}

  // `cursor` is on the '%'; on success it is left after the placeholder.
  // False when the specification would reach kFormatSpecLimit.
  [[nodiscard]] bool Parse(const char*& cursor, PlaceholderReferences& references);

 private:
  [[nodiscard]] bool Append(char c);
  [[nodiscard]] bool ParsePrintfPart(PlaceholderReferences& references);
  // A width or precision: `*`, `*N$` or a run of digits.
  [[nodiscard]] bool ParseAmount(uint64_t& starArgument);
  [[nodiscard]] bool ParseLengthModifier();

  FormatContext& context_;
  size_t count_;
  uint64_t& counter_;
  const char* cursor_ = nullptr;
};

}  // namespace zun::format_detail
