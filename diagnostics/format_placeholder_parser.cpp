// The placeholder parser: argument numbers, flags, `*` amounts, precision,
// length modifier and conversion, copied as the specification text.
#include "diagnostics/format_placeholder_parser.h"

#include <string_view>

namespace zun::format_detail {

namespace {
constexpr std::string_view kFlagCharacters = "-+ #0";
// An argument number that can never be valid (a `*0$`).
constexpr uint64_t kInvalidArgument = UINT64_MAX;
}  // namespace

bool PlaceholderParser::Parse(const char*& cursor, PlaceholderReferences& references) {
  // Parsing runs on the member copy and the caller's cursor moves only on success, so after a
  // failure it still points at the '%'.
  cursor_ = cursor;
  ++cursor_;
  context_.spec[0] = '%';
  context_.spec[1] = '\0';
  context_.specLength = 1;
  // A leading 1 to 9 may be an argument number. With count_ 3, "%2$d" refers to argument 2; "%2
  // items" is a bare placeholder for argument 2 with only "%" as its specification; "%12d" falls
  // back to a width of 12.
  if (*cursor_ >= '1' && *cursor_ <= '9') {
    const char* afterPercent = cursor_;
    const auto number = static_cast<uint64_t>(ReadNumber(cursor_));
    if (number <= count_) {
      references.argument = number;
      if (*cursor_ != '$') {  // bare placeholder: what follows is ordinary text
        cursor = cursor_;
        return true;
      }
      ++cursor_;
    } else {
      cursor_ = afterPercent;  // too large for an argument: read the digits as a width
    }
  }
  if (!ParsePrintfPart(references)) return false;
  cursor = cursor_;
  return true;
}

bool PlaceholderParser::Append(char c) {
  // One byte stays free for the NUL, so a specification holds at most 59 characters, and reaching
  // that fails the placeholder.
  if (context_.specLength + 1 >= kFormatSpecLimit) return false;
  context_.spec[context_.specLength++] = c;
  context_.spec[context_.specLength] = '\0';
  return true;
}

bool PlaceholderParser::ParsePrintfPart(PlaceholderReferences& references) {
  while (*cursor_ != '\0' && kFlagCharacters.find(*cursor_) != std::string_view::npos) {
    if (!Append(*cursor_++)) return false;
  }
  if (!ParseAmount(references.widthArgument)) return false;
  if (*cursor_ == '.') {
    if (!Append(*cursor_++)) return false;
    // A '-' after '.' is consumed but not copied, so ".-3" is copied as ".3".
    if (*cursor_ == '-') ++cursor_;
    if (!ParseAmount(references.precisionArgument)) return false;
  }
  if (!ParseLengthModifier()) return false;
  // Any character is taken as the conversion here; SettleSpec later swaps one the kind does not
  // accept.
  if (*cursor_ != '\0' && !Append(*cursor_++)) return false;
  // The argument's implicit number is taken after any `*` amounts, as printf does. From counter 1,
  // "%*.*d" gives width 1, precision 2 and argument 3.
  if (references.argument == 0) references.argument = counter_++;
  return true;
}

bool PlaceholderParser::ParseAmount(uint64_t& starArgument) {
  if (*cursor_ != '*') {
    while (IsDigit(*cursor_)) {
      if (!Append(*cursor_++)) return false;
    }
    return true;
  }
  if (!Append(*cursor_++)) return false;
  const char* digits = cursor_;
  const auto number = static_cast<uint64_t>(ReadNumber(cursor_));
  if (cursor_ != digits && *cursor_ == '$') {
    ++cursor_;
    // "*0$" becomes kInvalidArgument, which FetchStar rejects because it exceeds any count.
    starArgument = number == 0 ? kInvalidArgument : number;
  } else {
    starArgument = counter_++;  // digits without a '$' are dropped
  }
  return true;
}

bool PlaceholderParser::ParseLengthModifier() {
  const char first = *cursor_;
  if (first == 'L' || first == 'j' || first == 't' || first == 'z') return Append(*cursor_++);
  if (first != 'h' && first != 'l') return true;
  if (!Append(*cursor_++)) return false;
  if (*cursor_ == first) return Append(*cursor_++);
  return true;
}

}  // namespace zun::format_detail
