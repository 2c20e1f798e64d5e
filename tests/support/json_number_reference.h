// A JSON document of one root number read two ways, described in one line
// each: by the JSON reader, and by the tokenizer's own number reader (a
// plain event recorder, which no faster number reader replaces). The two
// must agree on every text: kind, bits, and error text with its offset.
#pragma once

#include "formats/rapidjson_config.h"

#include <rapidjson/reader.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "diagnostics/format_text.h"
#include "formats/json_exponent_guard.h"
#include "formats/json_messages.h"
#include "formats/json_reader.h"

namespace zun::testing {

inline std::string DescribeSigned(int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "i:%" PRId64, value);
  return text;
}

inline std::string DescribeUnsigned(uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "u:%" PRIu64, value);
  return text;
}

// The bits, so that -0.0 and 0.0 or neighbouring doubles never look alike.
inline std::string DescribeFloat(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char text[48];
  std::snprintf(text, sizeof text, "f:%016" PRIx64 " (%.17g)", bits, value);
  return text;
}

// Records the one event of a document whose root is a number.
class NumberEventRecorder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NumberEventRecorder> {
 public:
  bool Int(int value) { return Record(DescribeSigned(value)); }
  bool Int64(int64_t value) { return Record(DescribeSigned(value)); }
  bool Uint(unsigned value) { return Record(DescribeUnsigned(value)); }
  bool Uint64(uint64_t value) { return Record(DescribeUnsigned(value)); }
  bool Double(double value) { return Record(DescribeFloat(value)); }
  bool Default() { return Record("not a number"); }
  const std::string& Event() const { return event_; }

 private:
  bool Record(std::string event) {
    event_ = std::move(event);
    return true;
  }
  std::string event_;
};

// The tokenizer's own reading of `text`, after the same exponent guard as
// the JSON reader.
inline std::string DescribeByTokenizer(const std::string& text) {
  const std::optional<std::string> rewritten = RewriteHugeNegativeExponents(text.c_str());
  const std::string& source = rewritten ? *rewritten : text;
  NumberEventRecorder recorder;
  rapidjson::Reader reader;
  rapidjson::StringStream stream(source.c_str());
  const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseNoFlags>(stream, recorder);
  if (!parsed.IsError()) return recorder.Event();
  return FormatText(kJsonErrorFormat, JsonErrorText(parsed.Code()), static_cast<uint32_t>(parsed.Offset()));
}

// The JSON reader's reading of `text`, from a buffer of exactly its size, so
// that a read past its NUL is caught by the address sanitizer.
inline std::string DescribeByReader(const std::string& text) {
  const auto buffer = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
  const BindingResult result = DeserializeJson(buffer.get());
  if (!result.Ok()) return std::string(result.ErrorMessage());
  const BindingProperty& value = result.Value();
  switch (value.Kind()) {
    case BindingKind::Signed:
      return DescribeSigned(value.GetSigned());
    case BindingKind::Unsigned:
      return DescribeUnsigned(value.GetUnsigned());
    case BindingKind::Float:
      return DescribeFloat(value.GetFloat());
    default:
      return "not a number";
  }
}

}  // namespace zun::testing
