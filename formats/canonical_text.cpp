// The canonical one-line rendering of a value tree.
#include "formats/canonical_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "boundary/base64.h"

namespace zun {
namespace {

void AppendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The byte is read as unsigned, so bytes 0x80 and above, which are negative as char, are
        // not taken for control characters and are copied as they are.
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

// NaN and the two infinities get fixed words. Any other value uses 17 significant digits, which
// tells every double apart, so 0.1 renders as f:0.10000000000000001.
void AppendFloat(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "f:nan";
  } else if (std::isinf(value)) {
    out += value < 0 ? "f:-inf" : "f:inf";
  } else {
    char buffer[40];
    std::snprintf(buffer, sizeof(buffer), "f:%.17g", value);
    out += buffer;
  }
}

// Each scalar kind has its own prefix, so signed 1 renders as i:1 and unsigned 1 as u:1, and the
// two never compare equal. Collections and structures recurse with no spaces between the parts.
void AppendValue(std::string& out, const BindingProperty& value) {
  switch (value.Kind()) {
    case BindingKind::Empty:
      out += "null";
      break;
    case BindingKind::Bool:
      out += value.GetBool() ? "true" : "false";
      break;
    case BindingKind::Signed:
      out += "i:";
      out += std::to_string(value.GetSigned());
      break;
    case BindingKind::Unsigned:
      out += "u:";
      out += std::to_string(value.GetUnsigned());
      break;
    case BindingKind::Float:
      AppendFloat(out, value.GetFloat());
      break;
    case BindingKind::String:
      AppendQuoted(out, value.GetString());
      break;
    case BindingKind::Blob: {
      out += "b:";
      const std::span<const uint8_t> blob = value.GetBlob();
      AppendBase64(out, blob.data(), blob.size());
      break;
    }
    case BindingKind::Enum:
      out += "e:";
      // An enum is written by its numeric value alone.
      out += std::to_string(value.GetEnum().value);
      break;
    case BindingKind::Collection: {
      out.push_back('[');
      bool first = true;
      for (const BindingProperty& element : value.Elements()) {
        if (!first) out.push_back(',');
        first = false;
        AppendValue(out, element);
      }
      out.push_back(']');
      break;
    }
    case BindingKind::Structure: {
      out.push_back('{');
      bool first = true;
      // Members appear in the order Members() yields them, and each name is quoted with the same
      // escaping as a string value.
      for (auto [name, member] : value.Members()) {
        if (!first) out.push_back(',');
        first = false;
        AppendQuoted(out, name);
        out.push_back(':');
        AppendValue(out, member);
      }
      out.push_back('}');
      break;
    }
  }
}

}  // namespace

std::string CanonicalText(const BindingProperty& value) {
  std::string out;
  AppendValue(out, value);
  return out;
}

}  // namespace zun
