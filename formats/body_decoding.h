// Request bodies: the format a content type names, and the decoding of a
// body of that format.
//
//   "application/x-msgpack"     MessagePack  every byte; bytes after the value fail
//   "application/json"          Json         up to the first NUL or the end
//   "application/vnd.api+json"  Json
//   "application/x-yaml"        Yaml         up to the first NUL or the end
//   anything else               Unsupported  fails
//
// Each literal is compared, ignoring ASCII case, with as many leading
// characters of the content type, in this order, so parameters after it
// (";charset=...") and any suffix do not matter. Nothing is read past the
// body's size, whether or not the bytes end with a NUL.
#pragma once

#include <cstdint>
#include <string_view>

#include "binding/binding_result.h"

namespace zun {

enum class BodyFormat : uint32_t {
  Unsupported = 0,
  Json = 1,
  Yaml = 2,
  MessagePack = 3,
};

[[nodiscard]] BodyFormat ChooseBodyCodec(std::string_view contentType);

// Decodes `size` bytes at `body` (null reads as no bytes). Failures carry the
// reader's message, kMessagePackExtraData or kUnsupportedBodyContentType.
[[nodiscard]] BindingResult DecodeBody(BodyFormat format, const void* body, uint32_t size);

}  // namespace zun
