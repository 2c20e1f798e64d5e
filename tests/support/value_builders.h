// Building values in one expression (Text("a"), List({...}), Struct({...}))
// and one canonical text per value, shared by the binding tests and the
// conversion fuzz target. Header only, without the test framework.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "binding/binding_property.h"
#include "binding/static_type.h"

namespace zun::value_builders {

// Each builder starts from a default BindingProperty, sets exactly one kind through the matching
// setter and returns it by value, so a whole tree nests in one expression such as Struct({{"a",
// Signed(1)}}).
inline BindingProperty Text(const char* text) {
  BindingProperty value;
  value.SetString(text);
  return value;
}
inline BindingProperty Signed(int64_t number) {
  BindingProperty value;
  value.SetSigned(number);
  return value;
}
inline BindingProperty Unsigned(uint64_t number) {
  BindingProperty value;
  value.SetUnsigned(number);
  return value;
}
inline BindingProperty Float(double number) {
  BindingProperty value;
  value.SetFloat(number);
  return value;
}
inline BindingProperty Bool(bool flag) {
  BindingProperty value;
  value.SetBool(flag);
  return value;
}
// The bytes arrive by value and are moved on into SetBlob, so a temporary vector passed by the
// caller needs no extra copy here.
inline BindingProperty Blob(std::vector<uint8_t> bytes) {
  BindingProperty value;
  value.SetBlob(std::move(bytes));
  return value;
}
inline BindingProperty Enum(int32_t number, const StaticTypeId* type) {
  BindingProperty value;
  value.SetEnum(number, type);
  return value;
}
// Elements are copied in order into indices 0 to n-1 of a fresh collection; List({}) still calls
// MakeCollection, so it gives an empty collection rather than an empty value.
inline BindingProperty List(std::vector<BindingProperty> elements) {
  BindingProperty value;
  value.MakeCollection();
  for (size_t index = 0; index < elements.size(); ++index) {
    value.Element(index) = elements[index];
  }
  return value;
}
// Each pair is assigned through Member(name) in the order given, copying the member value into the
// structure.
inline BindingProperty Struct(std::vector<std::pair<const char*, BindingProperty>> members) {
  BindingProperty value;
  value.MakeStructure();
  for (const auto& [name, member] : members) {
    value.Member(name) = member;
  }
  return value;
}

// One canonical text per value: kinds and members in name order, e.g.
// {a:signed 1,b:[string x,empty]}.
inline std::string Show(const BindingProperty& value) {
  // One scratch buffer for the snprintf calls below; both "float " with 17 significant digits and
  // a two-digit byte fit well within 48 chars.
  char number[48];
  switch (value.Kind()) {
    case BindingKind::Empty:
      return "empty";
    case BindingKind::Bool:
      return value.GetBool() ? "true" : "false";
    case BindingKind::Signed:
      return "signed " + std::to_string(value.GetSigned());
    case BindingKind::Unsigned:
      return "unsigned " + std::to_string(value.GetUnsigned());
    case BindingKind::Float:
      // %.17g prints enough significant digits to tell any two distinct doubles apart, so values
      // that differ only in the last bit still get different texts.
      std::snprintf(number, sizeof number, "float %.17g", value.GetFloat());
      return number;
    case BindingKind::String:
      return "string " + std::string(value.GetString());
    case BindingKind::Blob: {
      std::string text = "blob ";
      for (const uint8_t byte : value.GetBlob()) {
        // Each byte becomes two lowercase hex digits with no separator, e.g. bytes 0x0a and 0xff
        // give "blob 0aff"; an empty blob gives "blob ".
        std::snprintf(number, sizeof number, "%02x", byte);
        text += number;
      }
      return text;
    }
    case BindingKind::Enum: {
      const BindingEnumPayload payload = value.GetEnum();
      // The type id follows the number directly, and a null type shows as "#null", e.g. value 3
      // without a type gives "enum 3#null".
      return "enum " + std::to_string(payload.value) + (payload.type ? payload.type->id : "#null");
    }
    case BindingKind::Collection: {
      std::string text = "[";
      for (const BindingProperty& element : value.Elements()) {
        // A comma goes before every element but the first: text is only "[" until something is
        // appended, and Show never returns an empty string, so size() > 1 exactly when an element
        // is already written.
        text += (text.size() > 1 ? "," : "") + Show(element);
      }
      return text + "]";
    }
    case BindingKind::Structure: {
      std::string text = "{";
      for (const auto [name, member] : value.Members()) {
        // Same first-entry test as for collections; each member is its name, a colon and its own
        // Show text, recursively.
        text += (text.size() > 1 ? "," : "") + std::string(name) + ":" + Show(member);
      }
      return text + "}";
    }
  }
  // Reached only for a kind value outside the cases handled above.
  return "?";
}

}  // namespace zun::value_builders
