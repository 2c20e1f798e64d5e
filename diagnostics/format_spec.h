// A placeholder's specification once its argument's kind is known: settling
// it (the kind's modifier and default conversion, conversions the kind does
// not accept replaced), reading it back into its pieces, and the limits that
// keep huge widths and precisions from padding far past the buffer.
#pragma once

#include <cstdint>

#include "diagnostics/format_positional.h"

namespace zun::format_detail {

// What a kind of argument accepts.
struct KindRules {
  const char* allowed;     // conversion letters
  char defaultConversion;  // for a bare placeholder or a letter not allowed
  const char* modifier;    // added to a bare placeholder ("" or "ll")
};

inline constexpr KindRules kSigned32Rules{"dciouxX", 'd', ""};
inline constexpr KindRules kUnsigned32Rules{"ucdioxX", 'u', ""};
inline constexpr KindRules kSigned64Rules{"dciouxX", 'd', "ll"};
inline constexpr KindRules kUnsigned64Rules{"ucdioxX", 'u', "ll"};
inline constexpr KindRules kDoubleRules{"gaefGAEF", 'g', ""};
inline constexpr KindRules kTextRules{"s", 's', ""};

// Gives a bare placeholder the kind's modifier and default conversion and replaces
// a conversion the kind does not accept. Returns false for an `n` conversion, which
// writes nothing.
[[nodiscard]] bool SettleSpec(FormatContext& context, const KindRules& rules);

enum class LengthModifier { kNone, kChar, kShort, kLong, kLongLong, kIntMax, kSize, kPtrDiff };

// A settled specification with the `*` integers resolved.
struct PrintfSpec {
  bool leftAlign = false;
  bool plusSign = false;
  bool spaceSign = false;
  bool alternate = false;
  bool zeroPad = false;
  bool hasWidth = false;
  int64_t width = 0;
  bool hasPrecision = false;
  int64_t precision = 0;
  LengthModifier modifier = LengthModifier::kNone;
  char conversion = '\0';
};

// Reads the settled specification; `*` takes the context's integers in order, a
// negative width meaning left alignment and a negative precision none at all.
[[nodiscard]] PrintfSpec ReadSettledSpec(const FormatContext& context);

// Huge widths and precisions would make the C library pad or allocate far past the
// buffer. Only the first `visible` characters can ever show, so both are lowered to
// values that render those characters identically.
void LimitIntegerSpec(PrintfSpec& spec, int64_t visible);
void LimitDoubleSpec(PrintfSpec& spec, int64_t visible, bool finite);

}  // namespace zun::format_detail
