// Argument texts (header, path and query values) carry no content type: when
// they may hold structured data, their first bytes say how to read them.
//
//   first byte 0x80-0x9F or 0xDC-0xDF   MessagePack, all bytes, leftovers not checked
//   '{' or '[' after spaces             JSON, up to the first NUL
//   "---" after spaces                  YAML, up to the first NUL
//   anything else                       the text itself, as a string
#pragma once

#include <string>

#include "binding/binding_result.h"

namespace zun {

enum class TextCodec { MessagePack, Json, Yaml, PlainText };

struct SniffedValue {
  TextCodec codec = TextCodec::PlainText;
  BindingResult result;  // on failure, the reader's own message
};

// The first rule above that recognises the text.
[[nodiscard]] TextCodec SniffTextCodec(const std::string& text);

// Decodes the text by the codec its first bytes name.
[[nodiscard]] SniffedValue DecodeSniffedText(const std::string& text);

}  // namespace zun
