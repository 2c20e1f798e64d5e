// Rendering the built-in kinds: printf through a format built from the
// settled pieces only, or plain decimal and text written straight into the
// placeholder's window.
#include "diagnostics/format_render.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "diagnostics/format_spec.h"

namespace zun::format_detail {

namespace {

constexpr std::string_view kNullText = "(null)";

// Builds a printf format from the settled pieces only: flags, decimal numbers, an
// optional "ll" and a conversion letter the kind accepts.
void BuildPrintfFormat(const PrintfSpec& spec, bool longLong, char (&format)[kFormatSpecCapacity]) {
  char* out = format;
  *out++ = '%';
  if (spec.leftAlign) *out++ = '-';
  if (spec.plusSign) *out++ = '+';
  if (spec.spaceSign) *out++ = ' ';
  if (spec.alternate) *out++ = '#';
  if (spec.zeroPad) *out++ = '0';
  // Numbers are written no further than 8 bytes before the array's end, leaving room for "ll", the
  // conversion letter and the NUL.
  char* const end = format + kFormatSpecCapacity - 8;
  if (spec.hasWidth && spec.width > 0) out = std::to_chars(out, end, spec.width).ptr;
  if (spec.hasPrecision) {
    *out++ = '.';
    out = std::to_chars(out, end, spec.precision).ptr;
  }
  if (longLong) {
    *out++ = 'l';
    *out++ = 'l';
  }
  *out++ = spec.conversion;
  *out = '\0';
}

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
// `format` comes from BuildPrintfFormat and consumes exactly one `value`.
template <typename T>
size_t PrintBounded(FormatContext& context, const char* format, T value) {
  // snprintf returns the length it wanted, not what fit. With room 5, "%d" and 123456, it writes
  // "1234" and returns 6, which becomes room: the render routines' signal that the text did not
  // fit. A negative result counts as nothing written.
  const int length = std::snprintf(context.output, context.room, format, value);
  if (length < 0) return 0;
  const auto produced = static_cast<size_t>(length);
  return produced >= context.room ? context.room : produced;
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Writes into the placeholder's window and keeps count of what did not fit.
class OutputWindow {
 public:
  // Keeps the last byte of the room for the caller's NUL. It counts everything asked for in
  // wanted_, so truncation is detected even when part of the text was dropped.
  explicit OutputWindow(FormatContext& context) : context_(context) {}

  void Fill(char c, uint64_t count) {
    const uint64_t fits = std::min<uint64_t>(count, Free());
    std::memset(context_.output + used_, c, static_cast<size_t>(fits));
    used_ += static_cast<size_t>(fits);
    wanted_ += count;
  }

  void Append(std::string_view text) {
    const size_t fits = std::min<size_t>(text.size(), Free());
    if (fits != 0) std::memcpy(context_.output + used_, text.data(), fits);
    used_ += fits;
    wanted_ += text.size();
  }

  // With room 4, appending "hello" copies "hel"; wanted_ 5 exceeds 3, so Result returns 4. Room is
  // at least 2 whenever FormatPositional calls a render routine, so room - 1 is never negative.
  [[nodiscard]] size_t Result() const { return wanted_ > context_.room - 1 ? context_.room : used_; }

 private:
  size_t Free() const { return context_.room - 1 - used_; }

  FormatContext& context_;
  size_t used_ = 0;
  uint64_t wanted_ = 0;
};

bool IsSignedConversion(char conversion) { return conversion == 'd' || conversion == 'i'; }

// The value as the C library would see it through the modifier, widened to 64 bits.
int64_t SignedThrough(LengthModifier modifier, uint64_t bits) {
  // The bits are cut to the modifier's type and sign-extended back, as printf would read them:
  // "%hhd" with 300 gives 44, and no modifier reads 32 bits. The width of long follows the
  // platform.
  switch (modifier) {
    case LengthModifier::kNone:
      return static_cast<int32_t>(bits);
    case LengthModifier::kChar:
      return static_cast<signed char>(bits);
    case LengthModifier::kShort:
      return static_cast<short>(bits);
    case LengthModifier::kLong:
      return static_cast<long>(bits);
    case LengthModifier::kSize:
      return static_cast<std::make_signed_t<size_t>>(bits);
    case LengthModifier::kPtrDiff:
      return static_cast<ptrdiff_t>(bits);
    case LengthModifier::kLongLong:
    case LengthModifier::kIntMax:
      break;
  }
  return static_cast<int64_t>(bits);
}

// The same cut without sign extension: -1 from a 32-bit kind under a plain "%u" gives 4294967295.
uint64_t UnsignedThrough(LengthModifier modifier, uint64_t bits) {
  switch (modifier) {
    case LengthModifier::kNone:
      return static_cast<uint32_t>(bits);
    case LengthModifier::kChar:
      return static_cast<unsigned char>(bits);
    case LengthModifier::kShort:
      return static_cast<unsigned short>(bits);
    case LengthModifier::kLong:
      return static_cast<unsigned long>(bits);
    case LengthModifier::kSize:
      return static_cast<size_t>(bits);
    case LengthModifier::kPtrDiff:
      return static_cast<std::make_unsigned_t<ptrdiff_t>>(bits);
    case LengthModifier::kLongLong:
    case LengthModifier::kIntMax:
      break;
  }
  return bits;
}

// A placeholder with no flags, width or precision skips printf and goes through std::to_chars.
bool IsPlain(const PrintfSpec& spec) {
  return !spec.leftAlign && !spec.plusSign && !spec.spaceSign && !spec.alternate && !spec.zeroPad &&
         !spec.hasWidth && !spec.hasPrecision;
}

template <typename T>
size_t WriteDecimal(FormatContext& context, T value) {
  // 24 bytes hold the 20 digits of any 64-bit value plus a sign.
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  OutputWindow window(context);
  window.Append(std::string_view(digits, static_cast<size_t>(end - digits)));
  return window.Result();
}

// `bits` is the value sign- or zero-extended to 64 bits.
size_t RenderInteger(FormatContext& context, const KindRules& rules, uint64_t bits) {
  // A refused specification (an 'n' conversion) renders nothing.
  if (!SettleSpec(context, rules)) return 0;
  PrintfSpec spec = ReadSettledSpec(context);
  char format[kFormatSpecCapacity];
  // Only the low byte is printed; a precision has no meaning for one character and is removed.
  if (spec.conversion == 'c') {  // one character: no modifier, no precision
    spec.hasPrecision = false;
    LimitIntegerSpec(spec, static_cast<int64_t>(context.room - 1));
    BuildPrintfFormat(spec, false, format);
    return PrintBounded(context, format, static_cast<int>(static_cast<unsigned char>(bits)));
  }
  if (IsSignedConversion(spec.conversion)) {
    // SignedThrough has already applied the modifier, so printf always receives a long long
    // through "ll", whatever the spec said: "%hd" with 70000 prints 4464.
    const long long value = SignedThrough(spec.modifier, bits);
    if (IsPlain(spec)) return WriteDecimal(context, value);
    LimitIntegerSpec(spec, static_cast<int64_t>(context.room - 1));
    BuildPrintfFormat(spec, true, format);
    return PrintBounded(context, format, value);
  }
  const unsigned long long value = UnsignedThrough(spec.modifier, bits);
  // A plain %u takes the to_chars path; every other unsigned case goes through printf.
  if (spec.conversion == 'u' && IsPlain(spec)) return WriteDecimal(context, value);
  LimitIntegerSpec(spec, static_cast<int64_t>(context.room - 1));
  BuildPrintfFormat(spec, true, format);
  return PrintBounded(context, format, value);
}

size_t RenderText(FormatContext& context, std::string_view text) {
  if (!SettleSpec(context, kTextRules)) return 0;
  const PrintfSpec spec = ReadSettledSpec(context);
  // A precision cuts the text: "%.3s" of "hello" gives "hel".
  if (spec.hasPrecision && static_cast<uint64_t>(spec.precision) < text.size()) {
    text = text.substr(0, static_cast<size_t>(spec.precision));
  }
  const uint64_t width = spec.hasWidth ? static_cast<uint64_t>(spec.width) : 0;
  // Padding is always spaces, on the left unless '-' was given; a '0' flag does not change it.
  // "%-6s" of "ab" gives "ab" followed by four spaces.
  const uint64_t padding = width > text.size() ? width - text.size() : 0;
  OutputWindow window(context);
  if (!spec.leftAlign) window.Fill(' ', padding);
  window.Append(text);
  if (spec.leftAlign) window.Fill(' ', padding);
  return window.Result();
}

template <typename T>
T ValueOf(const void* value) {
  T result;
  // Copying the bytes reads the value without relying on the pointer's alignment.
  std::memcpy(&result, value, sizeof result);
  return result;
}

}  // namespace

size_t RenderSigned32(FormatContext& context) {
  // Widening through int64_t sign-extends, so -1 reaches RenderInteger as all ones and the
  // modifier decides how it is read.
  const int64_t value = ValueOf<int32_t>(context.value);
  return RenderInteger(context, kSigned32Rules, static_cast<uint64_t>(value));
}

size_t RenderUnsigned32(FormatContext& context) {
  return RenderInteger(context, kUnsigned32Rules, ValueOf<uint32_t>(context.value));
}

size_t RenderSigned64(FormatContext& context) {
  return RenderInteger(context, kSigned64Rules, static_cast<uint64_t>(ValueOf<int64_t>(context.value)));
}

size_t RenderUnsigned64(FormatContext& context) {
  return RenderInteger(context, kUnsigned64Rules, ValueOf<uint64_t>(context.value));
}

size_t RenderDouble(FormatContext& context) {
  if (!SettleSpec(context, kDoubleRules)) return 0;
  PrintfSpec spec = ReadSettledSpec(context);
  const double value = ValueOf<double>(context.value);
  // Width and precision are capped against the room before the format is built, so printf does not
  // pad far past what can be kept.
  LimitDoubleSpec(spec, static_cast<int64_t>(context.room - 1), std::isfinite(value));
  char format[kFormatSpecCapacity];
  BuildPrintfFormat(spec, false, format);
  return PrintBounded(context, format, value);
}

size_t RenderCString(FormatContext& context) {
  const auto* characters = static_cast<const char*>(context.value);
  // A null pointer renders as "(null)", still subject to width and precision.
  return RenderText(context, characters == nullptr ? kNullText : std::string_view(characters));
}

size_t RenderString(FormatContext& context) {
  return RenderText(context, *static_cast<const std::string*>(context.value));
}

size_t RenderStringView(FormatContext& context) {
  return RenderText(context, *static_cast<const std::string_view*>(context.value));
}

int32_t Signed32Integer(const void* value) { return ValueOf<int32_t>(value); }
int32_t Unsigned32Integer(const void* value) { return static_cast<int32_t>(ValueOf<uint32_t>(value)); }
// Only the low 32 bits count: 0x100000005 gives 5.
int32_t Signed64Integer(const void* value) {
  return static_cast<int32_t>(static_cast<uint32_t>(ValueOf<int64_t>(value)));
}
int32_t Unsigned64Integer(const void* value) {
  return static_cast<int32_t>(static_cast<uint32_t>(ValueOf<uint64_t>(value)));
}

}  // namespace zun::format_detail
