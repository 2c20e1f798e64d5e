// Settling, reading and limiting a placeholder's specification.
#include "diagnostics/format_spec.h"

#include <algorithm>
#include <cstring>

#include "diagnostics/format_placeholder_parser.h"

namespace zun::format_detail {

namespace {

// Flags may come in any order and may repeat; the loop stops at the first other character and
// leaves the cursor there.
void ReadFlags(const char*& cursor, PrintfSpec& spec) {
  for (;; ++cursor) {
    switch (*cursor) {
      case '-':
        spec.leftAlign = true;
        break;
      case '+':
        spec.plusSign = true;
        break;
      case ' ':
        spec.spaceSign = true;
        break;
      case '#':
        spec.alternate = true;
        break;
      case '0':
        spec.zeroPad = true;
        break;
      default:
        return;
    }
  }
}

LengthModifier ReadModifier(const char*& cursor) {
  switch (*cursor) {
    case 'h':
      ++cursor;
      if (*cursor == 'h') return ++cursor, LengthModifier::kChar;
      return LengthModifier::kShort;
    case 'l':
      ++cursor;
      if (*cursor == 'l') return ++cursor, LengthModifier::kLongLong;
      return LengthModifier::kLong;
    case 'L':
      return ++cursor, LengthModifier::kLongLong;  // as the C library reads it for integers
    case 'j':
      return ++cursor, LengthModifier::kIntMax;
    case 'z':
      return ++cursor, LengthModifier::kSize;
    case 't':
      return ++cursor, LengthModifier::kPtrDiff;
    default:
      return LengthModifier::kNone;
  }
}

// Lowers a precision by `delta` together with the width, so the padding stays as it was.
void LowerPrecision(PrintfSpec& spec, int64_t delta, bool widthFollows) {
  // With precision 100, width 120 and delta 40, the precision becomes 60 and the width 80; the
  // width never goes below 0.
  spec.precision -= delta;
  if (widthFollows && spec.hasWidth) spec.width = std::max<int64_t>(spec.width - delta, 0);
}

}  // namespace

bool SettleSpec(FormatContext& context, const KindRules& rules) {
  context.allowedConversions = rules.allowed;
  context.modifier = rules.modifier;
  // A bare placeholder gets the kind's modifier and default conversion: with modifier "ll" and
  // default 'd', "%" becomes "%lld".
  if (context.specLength <= 1) {
    const size_t modifierLength = std::strlen(rules.modifier);
    std::memcpy(context.spec + 1, rules.modifier, modifierLength);
    context.specLength = 1 + modifierLength;
    context.spec[context.specLength++] = rules.defaultConversion;
    context.spec[context.specLength] = '\0';
  } else {
    char& last = context.spec[context.specLength - 1];
    // An 'n' conversion is refused: the specification is emptied, and the render routine writes
    // nothing.
    if (last == 'n') {
      context.specLength = 0;
      context.spec[0] = '\0';
      context.conversion = 'n';
      return false;
    }
    // A letter the kind does not accept is replaced in place by the default, keeping flags, width
    // and precision.
    if (std::strchr(rules.allowed, last) == nullptr) last = rules.defaultConversion;
  }
  context.conversion = context.spec[context.specLength - 1];
  return true;
}

PrintfSpec ReadSettledSpec(const FormatContext& context) {
  PrintfSpec spec;
  const char* cursor = context.spec + 1;
  // The conversion is always the last character, so the parse below stops short of it.
  const char* const last = context.spec + context.specLength - 1;
  size_t star = 0;
  // `*` values are taken in the order RenderPlaceholder stored them, width then precision; a
  // missing one reads as 0.
  auto nextStar = [&]() -> int64_t {
    return star < context.starCount && star < 2 ? context.starValues[star++] : 0;
  };
  ReadFlags(cursor, spec);
  if (*cursor == '*') {
    ++cursor;
    const int64_t width = nextStar();
    spec.hasWidth = true;
    // A negative `*` width means left alignment with its magnitude, as in printf: -8 gives width 8
    // and '-'.
    spec.width = width < 0 ? -width : width;
    spec.leftAlign = spec.leftAlign || width < 0;
  } else if (IsDigit(*cursor)) {
    spec.hasWidth = true;
    spec.width = ReadNumber(cursor);
  }
  if (cursor < last && *cursor == '.') {
    ++cursor;
    spec.hasPrecision = true;
    if (*cursor == '*') {
      ++cursor;
      spec.precision = nextStar();
      // A negative `*` precision counts as no precision, as in printf.
      spec.hasPrecision = spec.precision >= 0;
    } else {
      spec.precision = ReadNumber(cursor);
    }
  }
  if (cursor < last) spec.modifier = ReadModifier(cursor);
  spec.conversion = *last;
  return spec;
}

void LimitIntegerSpec(PrintfSpec& spec, int64_t visible) {
  // With 9 visible bytes, precision 100 and width 200, the precision drops to 41 and the width to
  // 141. The width is then capped at 9 + 45 = 54. The output still overflows the window, so
  // truncation is still reported, but printf no longer pads far past the room.
  const int64_t precisionLimit = visible + 32;
  if (spec.hasPrecision && spec.precision > precisionLimit) {
    LowerPrecision(spec, spec.precision - precisionLimit, true);
  }
  const int64_t longest = std::max<int64_t>(spec.hasPrecision ? spec.precision : 0, 24) + 4;
  if (spec.hasWidth) spec.width = std::min(spec.width, visible + longest);
}

void LimitDoubleSpec(PrintfSpec& spec, int64_t visible, bool finite) {
  // Infinity and NaN have no digits for a precision to act on, so it is dropped.
  if (!finite) spec.hasPrecision = false;
  // Past 1100 digits every double is exact, so no rounding reaches back.
  const int64_t precisionLimit = std::max<int64_t>(visible + 32, 1100);
  if (spec.hasPrecision && spec.precision > precisionLimit) {
    // %g drops trailing zeros unless '#' is given; then the length does not follow.
    const bool lengthFollows = (spec.conversion != 'g' && spec.conversion != 'G') || spec.alternate;
    LowerPrecision(spec, spec.precision - precisionLimit, lengthFollows);
  }
  // The extra 330 covers the integer digits of the largest double under %f, about 309 of them.
  const int64_t longest = std::max<int64_t>(spec.hasPrecision ? spec.precision : 0, 16) + 330;
  if (spec.hasWidth) spec.width = std::min(spec.width, visible + longest);
}

}  // namespace zun::format_detail
