// Argument values from header, path and query texts.
#include "remoting/argument_binding.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "binding/binding_function.h"
#include "boundary/ascii.h"
#include "formats/nesting_limit.h"
#include "remoting/deserialize_text.h"
#include "remoting/remoting_endpoint.h"
#include "remoting/remoting_messages.h"

namespace zun {

namespace {

// IncorrectFormat means a character is not a digit of the chosen base. OutOfRange means the value
// exceeds 32 bits or reaches kMemberIndexLimit.
enum class IndexReading { Ok, IncorrectFormat, OutOfRange };

// A digit must follow the prefix, so a bare "0x" is read as octal rather than as an empty
// hexadecimal number.
[[nodiscard]] bool IsHexPrefix(std::string_view segment) {
  return segment.size() > 2 && segment[0] == '0' && (segment[1] == 'x' || segment[1] == 'X') &&
         HexDigitValue(segment[2]) < 16;
}

// An index segment (it starts with a digit) read as an unsigned number whose
// base its prefix gives: 0x hexadecimal, another leading 0 octal, else decimal.
[[nodiscard]] IndexReading ReadIndex(std::string_view segment, uint32_t& index) {
  // Examples: "17" gives 17, "017" gives 15, "0x1f" gives 31, "0" gives 0, and "09" stops at '9'
  // in base 8 and is IncorrectFormat.
  uint32_t base = 10;
  size_t at = 0;
  if (IsHexPrefix(segment)) {
    base = 16;
    at = 2;
  } else if (segment[0] == '0') {
    base = 8;
  }
  uint64_t value = 0;
  bool overflow = false;
  // One digit-value function serves every base: a character is accepted only if its value is below
  // `base`.
  for (; at < segment.size() && HexDigitValue(segment[at]) < base; ++at) {
    value = value * base + HexDigitValue(segment[at]);
    // Saturating keeps the 64-bit product from overflowing on long digit strings. The loop still
    // runs to the end, so a later bad character is reported as a format error.
    if (value > UINT32_MAX) {
      overflow = true;
      value = UINT32_MAX;
    }
  }
  // Format is checked before range, so "99999999999z" is IncorrectFormat, not OutOfRange.
  if (at != segment.size()) return IndexReading::IncorrectFormat;
  if (overflow || value >= kMemberIndexLimit) return IndexReading::OutOfRange;
  index = static_cast<uint32_t>(value);
  return IndexReading::Ok;
}

[[nodiscard]] bool IsDecimalDigit(char character) { return character >= '0' && character <= '9'; }

// Only these types have their text sniffed as structured data; all others keep the text as a
// string.
[[nodiscard]] bool TakesStructuredText(BindingNativeType type) {
  return type == BindingNativeType::Object || type == BindingNativeType::Vector ||
         type == BindingNativeType::Struct;
}

// "a.b.c" gives 3. An empty path still counts as one segment.
[[nodiscard]] size_t SegmentCount(std::string_view memberPath) {
  size_t count = 1;
  for (const char character : memberPath) count += character == '.' ? 1 : 0;
  return count;
}

}  // namespace

ArgumentBinder::ArgumentBinder(const BindingFunction& function, const RemotingEndpoint& endpoint,
                               std::span<BindingProperty> values, BindingResult& status)
    : function_(function), endpoint_(endpoint), values_(values), status_(status) {}

// A function has a handful of arguments: a scan from the last one costs less
// than a map built for every request.
std::optional<size_t> ArgumentBinder::FindPosition(std::string_view name) const {
  // Scanning from the end makes the later of two equal names win.
  for (size_t position = function_.arguments.size(); position > 0; --position) {
    if (function_.arguments[position - 1].name == name) return position - 1;
  }
  return std::nullopt;
}

// An endpoint's locations are complete by contract; a missing one is read
// as Any rather than past the end of the list.
ArgumentLocation ArgumentBinder::LocationOf(size_t position) const {
  const auto& locations = endpoint_.argumentLocations;
  return position < locations.size() ? locations[position] : ArgumentLocation::Any;
}

void ArgumentBinder::BindRequestArguments(const NamedTextList& headers, const NamedTextList& pathParameters,
                                          const NamedTextList& queryParameters) {
  // Defaults are set before any text is bound, so a header, path or query text can still overwrite
  // them. Without this, an absent non-optional Bool would stay Empty and the invoker would reject
  // it as required.
  for (size_t position = 0; position < function_.arguments.size(); ++position) {
    const BindingArgument& argument = function_.arguments[position];
    if (argument.type.nativeType == BindingNativeType::Bool && !argument.optional &&
        values_[position].Kind() == BindingKind::Empty) {
      values_[position].SetBool(false);
    }
  }
  // The first error stops all later sources, so the status keeps that first message.
  if (!BindEach(headers, ArgumentLocation::Header)) return;
  if (!BindEach(pathParameters, ArgumentLocation::Path)) return;
  (void)BindEach(queryParameters, ArgumentLocation::Query);
}

bool ArgumentBinder::BindEach(const NamedTextList& texts, ArgumentLocation source) {
  for (const auto& [name, text] : texts) {
    BindNamedValue(name, text, source);
    if (!status_.Ok()) return false;
  }
  return true;
}

void ArgumentBinder::BindNamedValue(std::string_view name, const std::string& text, ArgumentLocation source) {
  // For "opts.items.2", baseName is "opts" and the member path is "items.2". Without a dot,
  // baseName is the whole name.
  const size_t dot = name.find('.');
  const std::string_view baseName = name.substr(0, dot);
  const std::optional<size_t> position = FindPosition(baseName);
  if (!position) {
    status_.Fail(kUnknownArgument, baseName, function_.name);
    return;
  }
  const ArgumentLocation location = LocationOf(*position);
  // Any accepts every source; any other location must match exactly. DirectOnly and Body arguments
  // are therefore refused from headers, path and query.
  if (location != ArgumentLocation::Any && location != source) {
    status_.Fail(kInvalidArgumentLocation, baseName, function_.name);
    return;
  }
  if (dot == std::string_view::npos) {
    AssignTextValue(*position, text);
  } else {
    BindMemberPath(*position, name.substr(dot + 1), text);
  }
}

void ArgumentBinder::AssignTextValue(size_t position, const std::string& text) {
  const BindingArgument& argument = function_.arguments[position];
  BindingProperty& value = values_[position];
  const BindingNativeType type = argument.type.nativeType;
  if (!text.empty()) {
    DeserializeText(status_, value, argument.name, function_.name, text, TakesStructuredText(type));
    return;
  }
  // An empty text counts as presence: a Bool becomes true and containers become empty.
  switch (type) {
    case BindingNativeType::Bool:
      value.SetBool(true);
      return;
    case BindingNativeType::Object:
    case BindingNativeType::Struct:
      // Reset discards any earlier content before the empty structure or collection is made.
      value.Reset();
      value.MakeStructure();
      return;
    case BindingNativeType::Vector:
      value.Reset();
      value.MakeCollection();
      return;
    default:
      status_.Fail(kExpectedValue, argument.name);
      return;
  }
}

// Values are nested as deep as the path is long, and values are destroyed
// and flattened recursively: paths deeper than the readers accept are refused
// before anything is built.
void ArgumentBinder::BindMemberPath(size_t position, std::string_view memberPath, const std::string& text) {
  if (SegmentCount(memberPath) > kMaxNestingDepth) {
    status_.Fail(kMemberPathTooDeep, function_.arguments[position].name, function_.name, kMaxNestingDepth);
    return;
  }
  // Each segment moves `target` one level deeper. A segment that does not start with a digit,
  // including an empty one as in "a..b", is taken as a member name.
  BindingProperty* target = &values_[position];
  while (true) {
    const size_t dot = memberPath.find('.');
    const std::string_view segment = memberPath.substr(0, dot);
    if (!segment.empty() && IsDecimalDigit(segment[0])) {
      target = IndexedElement(*target, segment);
      if (target == nullptr) return;
    } else {
      target = &target->Member(segment);
    }
    if (dot == std::string_view::npos) {
      // The leaf is always stored as a string, never sniffed, so this step records no failure.
      DeserializeText(status_, *target, segment, function_.name, text, /*sniff=*/false);
      return;
    }
    memberPath.remove_prefix(dot + 1);
  }
}

BindingProperty* ArgumentBinder::IndexedElement(BindingProperty& target, std::string_view segment) {
  uint32_t index = 0;
  switch (ReadIndex(segment, index)) {
    case IndexReading::IncorrectFormat:
      status_.Fail(kIndexIncorrectFormat, segment);
      return nullptr;
    case IndexReading::OutOfRange:
      status_.Fail(kIndexOutOfRange, segment);
      return nullptr;
    case IndexReading::Ok:
      break;
  }
  // Nested or repeated indexes would each grow a collection: the elements
  // they add in one request share one budget.
  const size_t held = target.Kind() == BindingKind::Collection ? target.Size() : 0;
  // With 3 elements held, index 5 adds 3 (elements 3, 4 and 5), while index 2 adds none.
  const size_t added = index < held ? 0 : index + 1 - held;
  // Comparing against the remaining budget avoids overflowing the sum. addedElements_ never
  // exceeds the limit, so the subtraction cannot wrap.
  if (added > kMemberIndexLimit - addedElements_) {
    status_.Fail(kIndexOutOfRange, segment);
    return nullptr;
  }
  addedElements_ += added;
  return &target.Element(index);
}

}  // namespace zun
