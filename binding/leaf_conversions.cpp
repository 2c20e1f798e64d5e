// The scalar rules of value-to-native conversion. Failures go through the
// Fail* helpers, kept out of line so that the accepting paths stay short.
#include "binding/leaf_conversions.h"

#include <cerrno>
#include <cstdlib>

#include "binding/binding_context.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_info.h"
#include "binding/conversion_messages.h"
#include "boundary/base64.h"

namespace zun {

namespace {

namespace msg = conversion_messages;

// The first double at which a 64-bit integer no longer fits: (double) of the
// largest int64 or uint64 rounds up to it, so bounds alone would let it pass.
constexpr double kSigned64Limit = 9223372036854775808.0;     // 2^63
constexpr double kUnsigned64Limit = 18446744073709551616.0;  // 2^64

template <typename... Args>
[[gnu::noinline, gnu::cold]] void Fail(BindingResult& status, const char* pattern, const Args&... args) {
  status.Fail(pattern, args...);
}

[[gnu::noinline, gnu::cold]] void FailRequired(BindingResult& status, std::string_view path) {
  status.Fail(msg::kRequired, path);
}

[[gnu::noinline, gnu::cold]] void FailInvalidNumberType(BindingResult& status, std::string_view path,
                                                        const char* typeName, const BindingProperty& input) {
  status.Fail(msg::kNumberInvalidType, path, typeName, input.KindName());
}

// The blanks that strtoull skips before a number in the C locale: space, tab, newline, vertical
// tab, form feed and carriage return.
bool IsBlank(char character) { return character == ' ' || (character >= '\t' && character <= '\r'); }

// What a text parsed by strtoll, strtoull or strtod came to.
enum class Parse { Accepted, Format, Range };

// Runs one strto* parser over the whole text and sorts the outcome. The number is reset first, so
// an empty text comes out as an accepted 0.
template <typename Number, typename Parser>
Parse ParseText(std::string_view text, Number& number, Parser parser) {
  number = Number{};
  if (text.empty()) {
    return Parse::Accepted;  // nothing is left over
  }
  // String values are NUL-terminated right behind their text.
  const char* begin = text.data();
  char* end = nullptr;
  // The strto* functions set errno only on error, so it is cleared before the call and read
  // straight after it, before anything else can change it.
  errno = 0;
  number = parser(begin, &end);
  const int error = errno;
  // The parser skips leading blanks but nothing after the number: " 12" is accepted, while "12 "
  // and "12abc" are format errors. "abc" is one too, because end stays at the start.
  if (end != begin + text.size()) {
    return Parse::Format;
  }
  return error == ERANGE ? Parse::Range : Parse::Accepted;
}

// Up to 18 decimal digits without a leading zero (the texts that arrive by
// far the most often) read the same in every base strtoll may choose and
// cannot overflow: they are read here without its locale and errno.
constexpr size_t kPlainDecimalDigits = 18;

// Reads a text of 1 to 18 ASCII digits. 18 digits stay below 10^18, which is under 2^63, so the
// sum cannot overflow and the negation in ParseSigned fits.
[[nodiscard]] bool ReadPlainDecimal(std::string_view digits, uint64_t& number) {
  // A leading zero is left to strtoll, because base 0 reads such a text as octal: "042" comes to
  // 34, not 42. "0" alone is read here.
  if (digits.empty() || digits.size() > kPlainDecimalDigits || (digits[0] == '0' && digits.size() > 1)) {
    return false;
  }
  uint64_t value = 0;
  for (const char character : digits) {
    if (character < '0' || character > '9') return false;
    value = value * 10 + static_cast<uint64_t>(character - '0');
  }
  number = value;
  return true;
}

// One leading minus is taken off for the fast path. Any other sign, blank, prefix or longer text
// goes to strtoll with base 0, for example "+5" or "0x1F".
Parse ParseSigned(std::string_view text, int64_t& number) {
  const bool negative = text.starts_with('-');
  if (uint64_t magnitude = 0; ReadPlainDecimal(text.substr(negative ? 1 : 0), magnitude)) {
    number = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return Parse::Accepted;
  }
  return ParseText(text, number, [](const char* begin, char** end) {
    return static_cast<int64_t>(std::strtoll(begin, end, 0));
  });
}

Parse ParseUnsigned(std::string_view text, uint64_t& number) {
  if (ReadPlainDecimal(text, number)) return Parse::Accepted;
  const Parse parse = ParseText(text, number, [](const char* begin, char** end) {
    return static_cast<uint64_t>(std::strtoull(begin, end, 0));
  });
  if (parse != Parse::Accepted) {
    return parse;
  }
  // strtoull negates a negative number instead of refusing it.
  size_t first = 0;
  // Example: strtoull reads "-5" as 2^64 - 5 and accepts it, so the first non-blank character is
  // checked and a minus makes the result Range; " -0" is Range too.
  while (first < text.size() && IsBlank(text[first])) {
    ++first;
  }
  return first < text.size() && text[first] == '-' ? Parse::Range : Parse::Accepted;
}

// There is no fast path here: strtod's own grammar applies, including hexadecimal reals and the
// texts for infinity and NaN, and ERANGE, when strtod sets it, gives Range.
Parse ParseReal(std::string_view text, double& number) {
  return ParseText(text, number, [](const char* begin, char** end) { return std::strtod(begin, end); });
}

// Reports a text that did not parse or does not fit; true when accepted.
bool CheckText(BindingResult& status, Parse parse, bool inRange, std::string_view text, std::string_view path,
               const char* typeName) {
  // The format is checked before the bounds, because `inRange` was computed from whatever the
  // parser left. A Range from the parser fails even when the value it returned lies within bounds,
  // as for a text above the int64 maximum read for an int64 member.
  if (parse == Parse::Format) {
    Fail(status, msg::kNumberFormat, text, path, typeName);
    return false;
  }
  if (parse == Parse::Range || !inRange) {
    Fail(status, msg::kNumberRange, text, path, typeName);
    return false;
  }
  return true;
}

// `shown` is the input as it arrived and `accepted` is the converted result, so a range message
// quotes 3.7 or 2^64 - 1 rather than a truncated or cast number. A failure returns Result{}, that
// is 0.
template <typename Shown, typename Result>
Result Checked(BindingResult& status, bool inRange, const Shown& shown, Result accepted,
               std::string_view path, const char* typeName) {
  if (!inRange) {
    Fail(status, msg::kNumberRange, shown, path, typeName);
    return Result{};
  }
  return accepted;
}

// The int32 bounds are checked before the cast, so 4294967297 (2^32 + 1) is not truncated to 1 and
// matched against enumerator 1.
bool HasEnumerator(const BindingTypeInfo& typeInfo, int64_t value) {
  return value >= INT32_MIN && value <= INT32_MAX &&
         typeInfo.FindEnumValue(static_cast<int32_t>(value)) != nullptr;
}

// A text is looked up as an enumerator name first and only then read as a number in strtoll's
// base-0 grammar. So "0x2" selects enumerator 2, and a matching name is taken before any number.
int32_t EnumFromText(BindingResult& status, std::string_view text, std::string_view path,
                     const BindingTypeInfo& typeInfo) {
  if (const BindingEnumValue* named = typeInfo.FindEnumValue(text)) {
    return named->value;
  }
  int64_t number = 0;
  if (ParseSigned(text, number) == Parse::Accepted && HasEnumerator(typeInfo, number)) {
    return static_cast<int32_t>(number);
  }
  Fail(status, msg::kEnumValue, text, typeInfo.name, path);
  return 0;
}

}  // namespace

bool ToBool(BindingResult& status, const BindingProperty& input, std::string_view path) {
  if (!status.Ok()) {
    return false;
  }
  switch (input.Kind()) {
    case BindingKind::Empty:
      FailRequired(status, path);
      return false;
    case BindingKind::Bool:
      return input.GetBool();
    case BindingKind::String: {
      const std::string_view text = input.GetString();
      // The four texts are compared exactly: "TRUE" and " 1" fail, while "false" and "0" return
      // false without a failure.
      if (text == "true" || text == "1") {
        return true;
      }
      if (text != "false" && text != "0") {
        Fail(status, msg::kBoolFormat, text, path);
      }
      return false;
    }
    default:
      Fail(status, msg::kBoolInvalidType, path, input.KindName());
      return false;
  }
}

int64_t ToSigned(BindingResult& status, const BindingProperty& input, std::string_view path, int64_t min,
                 int64_t max, const char* typeName) {
  if (!status.Ok()) {
    return 0;
  }
  switch (input.Kind()) {
    case BindingKind::Empty:
      FailRequired(status, path);
      return 0;
    case BindingKind::Signed: {
      const int64_t value = input.GetSigned();
      return Checked(status, value >= min && value <= max, value, value, path, typeName);
    }
    case BindingKind::Unsigned: {
      const uint64_t value = input.GetUnsigned();
      // An unsigned value fits only when max is non-negative and the value is at most max, and,
      // when min is positive, at least min. For example, 2^63 fails for int64 because it exceeds
      // 2^63 - 1.
      const bool inRange = max >= 0 && value <= static_cast<uint64_t>(max) &&
                           (min <= 0 || value >= static_cast<uint64_t>(min));
      return Checked(status, inRange, value, static_cast<int64_t>(value), path, typeName);
    }
    case BindingKind::Float: {
      // NaN fails every comparison, and 2^63 passes the bound of the largest
      // int64 although it does not fit: both are out of range.
      const double value = input.GetFloat();
      // The bounds are tested before truncation, so for int8_t the value 127.5 fails although it
      // would truncate to 127, while -0.5 passes and becomes 0.
      const bool inRange =
          value >= static_cast<double>(min) && value <= static_cast<double>(max) && value < kSigned64Limit;
      return Checked(status, inRange, value, inRange ? static_cast<int64_t>(value) : 0, path, typeName);
    }
    case BindingKind::String: {
      const std::string_view text = input.GetString();
      int64_t value = 0;
      const Parse parse = ParseSigned(text, value);
      return CheckText(status, parse, value >= min && value <= max, text, path, typeName) ? value : 0;
    }
    case BindingKind::Enum: {
      const int32_t value = input.GetEnum().value;
      // An Enum payload is an int32 and is range-checked like any integer, so enumerator number
      // 300 fails for an int8_t.
      return Checked(status, value >= min && value <= max, value, int64_t{value}, path, typeName);
    }
    default:
      FailInvalidNumberType(status, path, typeName, input);
      return 0;
  }
}

uint64_t ToUnsigned(BindingResult& status, const BindingProperty& input, std::string_view path, uint64_t max,
                    const char* typeName) {
  if (!status.Ok()) {
    return 0;
  }
  switch (input.Kind()) {
    case BindingKind::Empty:
      FailRequired(status, path);
      return 0;
    case BindingKind::Signed: {
      const int64_t value = input.GetSigned();
      // Negative values fail before the cast, which would otherwise turn -1 into 2^64 - 1.
      const bool inRange = value >= 0 && static_cast<uint64_t>(value) <= max;
      return Checked(status, inRange, value, static_cast<uint64_t>(value), path, typeName);
    }
    case BindingKind::Unsigned: {
      const uint64_t value = input.GetUnsigned();
      return Checked(status, value <= max, value, value, path, typeName);
    }
    case BindingKind::Float: {
      const double value = input.GetFloat();
      // Here too the bounds come before truncation: -0.5 fails although it would truncate to 0,
      // and 255.5 fails for uint8_t. 2^64 is caught by kUnsigned64Limit, since double(UINT64_MAX)
      // rounds up to it.
      const bool inRange = value >= 0.0 && value <= static_cast<double>(max) && value < kUnsigned64Limit;
      return Checked(status, inRange, value, inRange ? static_cast<uint64_t>(value) : 0, path, typeName);
    }
    case BindingKind::String: {
      const std::string_view text = input.GetString();
      uint64_t value = 0;
      const Parse parse = ParseUnsigned(text, value);
      return CheckText(status, parse, value <= max, text, path, typeName) ? value : 0;
    }
    case BindingKind::Enum: {
      const int32_t value = input.GetEnum().value;
      const bool inRange = value >= 0 && static_cast<uint64_t>(value) <= max;
      return Checked(status, inRange, value, static_cast<uint64_t>(value), path, typeName);
    }
    default:
      FailInvalidNumberType(status, path, typeName, input);
      return 0;
  }
}

double ToReal(BindingResult& status, const BindingProperty& input, std::string_view path, double min,
              double max, const char* typeName) {
  if (!status.Ok()) {
    return 0.0;
  }
  switch (input.Kind()) {
    case BindingKind::Empty:
      FailRequired(status, path);
      return 0.0;
    case BindingKind::Signed: {
      const int64_t value = input.GetSigned();
      // Integers become double before the bounds test, so above 2^53 they may round: 2^53 + 1 is
      // stored as 2^53, while the message still quotes the exact integer.
      const auto real = static_cast<double>(value);
      return Checked(status, real >= min && real <= max, value, real, path, typeName);
    }
    case BindingKind::Unsigned: {
      const uint64_t value = input.GetUnsigned();
      const auto real = static_cast<double>(value);
      return Checked(status, real >= min && real <= max, value, real, path, typeName);
    }
    case BindingKind::Float: {
      const double value = input.GetFloat();
      // The negated test lets NaN through, since every comparison with NaN is false.
      return Checked(status, !(value < min || value > max), value, value, path, typeName);
    }
    case BindingKind::String: {
      const std::string_view text = input.GetString();
      double value = 0.0;
      const Parse parse = ParseReal(text, value);
      return CheckText(status, parse, !(value < min || value > max), text, path, typeName) ? value : 0.0;
    }
    case BindingKind::Enum: {
      const int32_t value = input.GetEnum().value;
      const auto real = static_cast<double>(value);
      return Checked(status, real >= min && real <= max, value, real, path, typeName);
    }
    default:
      FailInvalidNumberType(status, path, typeName, input);
      return 0.0;
  }
}

std::string ToText(BindingResult& status, const BindingProperty& input, std::string_view path,
                   const BindingContext& context) {
  if (!status.Ok()) {
    return {};
  }
  switch (input.Kind()) {
    case BindingKind::Empty:
      FailRequired(status, path);
      return {};
    case BindingKind::String:
      return std::string(input.GetString());
    case BindingKind::Enum: {
      const BindingEnumPayload payload = input.GetEnum();
      // The name is found through the enumeration that `context` knows under the payload's type. A
      // null type, an unknown type and a number with no enumerator each fail with the same
      // message.
      const BindingTypeInfo* typeInfo = payload.type == nullptr ? nullptr : context.FindType(*payload.type);
      const BindingEnumValue* named = typeInfo == nullptr ? nullptr : typeInfo->FindEnumValue(payload.value);
      if (named == nullptr) {
        Fail(status, msg::kTextEnumValue, payload.value, path);
        return {};
      }
      return named->name;
    }
    default:
      Fail(status, msg::kTextInvalidType, path);
      return {};
  }
}

std::vector<uint8_t> ToBlob(BindingResult& status, const BindingProperty& input, std::string_view path) {
  if (!status.Ok()) {
    return {};
  }
  switch (input.Kind()) {
    case BindingKind::Empty:
      FailRequired(status, path);
      return {};
    case BindingKind::Blob: {
      // A Blob is copied out byte for byte; an empty Blob gives an empty vector without a failure.
      const std::span<const uint8_t> bytes = input.GetBlob();
      return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    case BindingKind::String: {
      const std::string_view text = input.GetString();
      // The text is checked for base64 characters before decoding, so DecodeBase64 only sees texts
      // that pass IsBase64Text.
      if (!IsBase64Text(text)) {
        Fail(status, msg::kBlobCharacters, path);
        return {};
      }
      return DecodeBase64(text);
    }
    default:
      Fail(status, msg::kBlobInvalidType, path);
      return {};
  }
}

int32_t ToEnum(BindingResult& status, const BindingProperty& input, std::string_view path,
               const BindingTypeInfo* typeInfo) {
  if (!status.Ok()) {
    return 0;
  }
  // Empty is tested before registration, so a missing value reports that it is required even for
  // an enumeration that was not registered.
  if (input.Kind() == BindingKind::Empty) {
    FailRequired(status, path);
    return 0;
  }
  if (typeInfo == nullptr) {
    // An enumeration that was not registered has no enumerators to accept.
    Fail(status, msg::kStructUnregistered, path);
    return 0;
  }
  switch (input.Kind()) {
    case BindingKind::Signed: {
      const int64_t value = input.GetSigned();
      if (!HasEnumerator(*typeInfo, value)) {
        Fail(status, msg::kEnumValue, value, typeInfo->name, path);
        return 0;
      }
      return static_cast<int32_t>(value);
    }
    case BindingKind::Unsigned: {
      const uint64_t value = input.GetUnsigned();
      // The int32 bound is checked before the cast to int64, which would turn 2^64 - 1 into -1,
      // and -1 could match an enumerator -1.
      const bool known = value <= INT32_MAX && HasEnumerator(*typeInfo, static_cast<int64_t>(value));
      if (!known) {
        Fail(status, msg::kEnumValue, value, typeInfo->name, path);
        return 0;
      }
      return static_cast<int32_t>(value);
    }
    case BindingKind::String:
      return EnumFromText(status, input.GetString(), path, *typeInfo);
    // Only the number in an Enum payload is compared, not the enumeration it came from, so a value
    // from any enumeration is accepted when its number is one that `typeInfo` knows.
    case BindingKind::Enum: {
      const int32_t value = input.GetEnum().value;
      if (typeInfo->FindEnumValue(value) == nullptr) {
        Fail(status, msg::kEnumValue, value, typeInfo->name, path);
        return 0;
      }
      return value;
    }
    default:
      Fail(status, msg::kEnumInvalidType, path, input.KindName());
      return 0;
  }
}

}  // namespace zun
