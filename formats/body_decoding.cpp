// Content types to body formats, and body decoding by format.
#include "formats/body_decoding.h"

#include <cstring>
#include <new>
#include <string>

#include "boundary/ascii.h"
#include "formats/body_messages.h"
#include "formats/json_reader.h"
#include "formats/msgpack_reader.h"
#include "formats/yaml_reader.h"

namespace zun {

namespace {

struct ContentTypeRow {
  std::string_view literal;
  BodyFormat format;
};

constexpr ContentTypeRow kContentTypes[] = {
    {"application/x-msgpack", BodyFormat::MessagePack},
    {"application/json", BodyFormat::Json},
    {"application/vnd.api+json", BodyFormat::Json},
    {"application/x-yaml", BodyFormat::Yaml},
};

// The body as a text: up to its first NUL when it has one, else all of it.
[[nodiscard]] std::string_view BodyText(const void* body, uint32_t size) {
  if (body == nullptr) return {};
  const char* text = static_cast<const char*>(body);
  const void* nul = std::memchr(text, 0, size);
  return {text, nul == nullptr ? size : static_cast<size_t>(static_cast<const char*>(nul) - text)};
}

[[nodiscard]] BindingResult DecodeJsonBody(const void* body, uint32_t size) {
  const std::string_view text = BodyText(body, size);
  // The reader wants a NUL behind the text; copy only when the body has none.
  if (text.size() < size) return DeserializeJson(text.data());
  return DeserializeJson(std::string(text));
}

[[nodiscard]] BindingResult DecodeMessagePackBody(const void* body, uint32_t size) {
  if (body == nullptr) size = 0;
  MessagePackReadResult read = DeserializeMessagePack(static_cast<const uint8_t*>(body), size);
  if (read.result.Ok() && read.consumed != size) read.result.Fail(kMessagePackExtraData);
  return std::move(read.result);
}

[[nodiscard]] BindingResult DecodeBodyAs(BodyFormat format, const void* body, uint32_t size) {
  switch (format) {
    case BodyFormat::Json:
      return DecodeJsonBody(body, size);
    case BodyFormat::Yaml:
      return DeserializeYaml(BodyText(body, size));
    case BodyFormat::MessagePack:
      return DecodeMessagePackBody(body, size);
    case BodyFormat::Unsupported:
      break;
  }
  BindingResult unsupported;
  unsupported.Fail(kUnsupportedBodyContentType);
  return unsupported;
}

}  // namespace

BodyFormat ChooseBodyCodec(std::string_view contentType) {
  for (const ContentTypeRow& row : kContentTypes) {
    if (StartsWithIgnoringAsciiCase(contentType, row.literal)) return row.format;
  }
  return BodyFormat::Unsupported;
}

BindingResult DecodeBody(BodyFormat format, const void* body, uint32_t size) {
  // A 32-bit process has 2 GiB of address space: a large body may need more
  // than is left, and is then refused. The partial tree is gone by the time
  // the failure is built.
  try {
    return DecodeBodyAs(format, body, size);
  } catch (const std::bad_alloc&) {
    BindingResult refused;
    refused.Fail(kBodyOutOfMemory, size);
    return refused;
  }
}

}  // namespace zun
