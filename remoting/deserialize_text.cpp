// Argument texts to values.
#include "remoting/deserialize_text.h"

#include "formats/text_sniffing.h"
#include "remoting/remoting_messages.h"

namespace zun {

namespace {

// Json, PlainText and any codec outside the switch all report with the JSON message.
[[nodiscard]] const char* FailureFormat(TextCodec codec) {
  switch (codec) {
    case TextCodec::MessagePack:
      return kCannotDeserializeMessagePack;
    case TextCodec::Yaml:
      return kCannotDeserializeYaml;
    case TextCodec::Json:
    case TextCodec::PlainText:
      break;
  }
  return kCannotDeserializeJson;
}

}  // namespace

void DeserializeText(BindingResult& status, BindingProperty& target, std::string_view parameter,
                     std::string_view function, const std::string& text, bool sniff) {
  // Without sniffing, nothing can fail, so the status is left untouched.
  if (!sniff) {
    target.SetString(text.c_str());
    return;
  }
  SniffedValue sniffed = DecodeSniffedText(text);
  if (!sniffed.result.Ok()) {
    status.Fail(FailureFormat(sniffed.codec), parameter, function, sniffed.result.ErrorMessage());
    return;
  }
  // The decoded value replaces whatever the target held before; nothing is merged.
  target = std::move(sniffed.result.Value());
}

}  // namespace zun
