// Sniffing and decoding of argument texts.
#include "formats/text_sniffing.h"

#include <cstdint>

#include "formats/json_reader.h"
#include "formats/msgpack_reader.h"
#include "formats/yaml_reader.h"

namespace zun {

TextCodec SniffTextCodec(const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // MessagePack is tried first and over every byte, embedded NULs included; its first-byte ranges
  // never hold a space, '{', '[' or '-'.
  if (LooksLikeMessagePack(bytes, static_cast<uint32_t>(text.size()))) return TextCodec::MessagePack;
  if (LooksLikeJson(text.c_str())) return TextCodec::Json;
  if (LooksLikeYaml(text.c_str())) return TextCodec::Yaml;
  return TextCodec::PlainText;
}

SniffedValue DecodeSniffedText(const std::string& text) {
  SniffedValue sniffed;
  sniffed.codec = SniffTextCodec(text);
  switch (sniffed.codec) {
    case TextCodec::MessagePack: {
      const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
      // Only the tree is kept: the count of bytes read is dropped, so bytes after the value go
      // unchecked.
      sniffed.result = std::move(DeserializeMessagePack(bytes, static_cast<uint32_t>(text.size())).result);
      break;
    }
    case TextCodec::Json:
      // The JSON and YAML readers get the C string, so they stop at the first NUL.
      sniffed.result = DeserializeJson(text.c_str());
      break;
    case TextCodec::Yaml:
      sniffed.result = DeserializeYaml(text.c_str());
      break;
    case TextCodec::PlainText:
      sniffed.result.Value().SetString(text.c_str());
      break;
  }
  return sniffed;
}

}  // namespace zun
