// DeserializeJson: the tokenizer, with no parse flags, driving JsonValueBuilder.
#include "formats/json_reader.h"

#include "formats/rapidjson_config.h"

#include <rapidjson/reader.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "formats/json_exponent_guard.h"
#include "formats/json_messages.h"
#include "formats/json_number_hook.h"
#include "formats/json_tokenizer_stack.h"
#include "formats/json_value_builder.h"
#include "formats/nesting_limit.h"

namespace zun {
namespace {

BindingResult Failure(const std::string& message) {
  BindingResult result;
  result.Fail(message);
  return result;
}

BindingResult ParseText(const char* text) {
  // The builder is given the NUL that ends the text, found by strlen, so a text with an embedded
  // NUL ends at the first one.
  JsonValueBuilder builder(text + std::strlen(text));
  rapidjson::Reader reader;
  PrepareTokenizerStack(reader);
  rapidjson::StringStream stream(text);
  const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseNoFlags>(stream, builder);
  // A text holding no value is not a failure: it yields the root as built so far, which no value
  // event has touched.
  if (!parsed.IsError() || parsed.Code() == rapidjson::kParseErrorDocumentEmpty) {
    return BindingResult(builder.TakeRoot());
  }
  const auto offset = static_cast<uint32_t>(parsed.Offset());
  // Termination means a handler refused an event, and TooDeep tells that the builder refused a
  // container past kMaxNestingDepth, which gets its own message.
  if (parsed.Code() == rapidjson::kParseErrorTermination && builder.TooDeep()) {
    const std::string tooDeep = FormatText(kJsonTextTooDeepFormat, kMaxNestingDepth);
    return Failure(FormatText(kJsonErrorFormat, tooDeep, offset));
  }
  return Failure(FormatText(kJsonErrorFormat, JsonErrorText(parsed.Code()), offset));
}

}  // namespace

BindingResult DeserializeJson(const char* text) {
  // A null text yields a default result, not a failure.
  if (text == nullptr) return BindingResult();
  try {
    // The tokenizer's own number reader needs its guard; the faster one reads
    // huge negative exponents safely.
    if constexpr (!kJsonNumberScanInUse) {
      // A string comes back only when something was rewritten; otherwise the text is parsed as
      // given.
      if (const std::optional<std::string> rewritten = RewriteHugeNegativeExponents(text)) {
        return ParseText(rewritten->c_str());
      }
    }
    return ParseText(text);
  } catch (const RapidJsonCheckFailure&) {
    return Failure(kJsonTokenizerCheckFailed);
  }
}

BindingResult DeserializeJson(const std::string& text) { return DeserializeJson(text.c_str()); }

bool LooksLikeJson(const char* text) {
  if (text == nullptr) return false;
  while (*text == ' ') ++text;
  return *text == '{' || *text == '[';
}

}  // namespace zun
