// Native type codes as JSON Schema, and the component names of described types.
#include "host/core/openapi_schema.h"

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "boundary/api_description.h"
#include "boundary/wire_codes.h"

namespace zun::host {

namespace {

using Code = NativeTypeCode;

// Null text from the description records reads as an empty string, so callers can always
// dereference the result and write it.
const char* Text(const char* text) { return text != nullptr ? text : ""; }

// The characters a components key may keep: ASCII letters, digits, '.', '_' and '-'.
bool IsKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// An empty name becomes "_", and every other character outside the key set becomes '_'. For
// example, "my type<int>" gives "my_type_int_". Different names can therefore meet on one key,
// which SchemaNames separates with suffixes.
std::string KeyOf(const std::string& name) {
  std::string key = name.empty() ? "_" : name;
  for (char& c : key) {
    if (!IsKeyCharacter(c)) c = '_';
  }
  return key;
}

void Key(OpenApiWriter& writer, const char* key, const char* value) {
  writer.Key(key);
  writer.String(value);
}

void Ref(OpenApiWriter& writer, const std::string& key) {
  const std::string ref = "#/components/schemas/" + key;
  Key(writer, "$ref", ref.c_str());
}

// The minimum is signed and the maximum unsigned, so both ends of every integer up to 64 bits fit:
// the int64 minimum and the uint64 maximum.
void IntegerRange(OpenApiWriter& writer, int64_t minimum, uint64_t maximum, const char* format) {
  Key(writer, "type", "integer");
  if (format != nullptr) Key(writer, "format", format);
  writer.Key("minimum");
  writer.Int64(minimum);
  writer.Key("maximum");
  writer.Uint64(maximum);
}

// For example, int16 gives minimum -32768 and maximum 32767 with no format. Only Int32 and Int64
// pass a format.
template <typename T>
void IntegerOf(OpenApiWriter& writer, const char* format = nullptr) {
  IntegerRange(writer, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), format);
}

// Floats that are not finite arrive as null.
void NumberOrNull(OpenApiWriter& writer, const char* format) {
  // The type is the array ["number", "null"], so a null in place of a non-finite float still
  // matches.
  writer.Key("type");
  writer.StartArray();
  writer.String("number");
  writer.String("null");
  writer.EndArray();
  Key(writer, "format", format);
}

// A record or enumeration by reference; an unnamed or undescribed one as
// what the host writes for it.
void Named(OpenApiWriter& writer, Code type, const char* typeName, const SchemaNames& names) {
  // Find gives null for a null or empty name and for an undescribed one, so those fall through to
  // a bare type.
  if (const std::string* key = names.Find(typeName); key != nullptr) {
    Ref(writer, *key);
  } else {
    // Without a component, an enumeration is still a string and a record is an object with any
    // members, since additionalProperties is not set here.
    Key(writer, "type", type == Code::Enum ? "string" : "object");
  }
}

// ElementSchema and SchemaMembers call each other for elements.
void SchemaMembers(OpenApiWriter& writer, Code type, Code elementType, const char* typeName,
                   const SchemaNames& names);

// An element that is itself a vector or map gets element type None, so its own items accept any
// value. A vector of vectors becomes {"type":"array","items":{"type":"array","items":{}}}.
void ElementSchema(OpenApiWriter& writer, Code elementType, const char* typeName, const SchemaNames& names) {
  writer.StartObject();
  if (elementType == Code::Enum || elementType == Code::Struct) {
    Named(writer, elementType, typeName, names);
  } else {
    SchemaMembers(writer, elementType, Code::None, "", names);
  }
  writer.EndObject();
}

void SchemaMembers(OpenApiWriter& writer, Code type, Code elementType, const char* typeName,
                   const SchemaNames& names) {
  // Each case writes members into an object the caller has already opened, and the caller closes
  // it.
  switch (type) {
    case Code::Bool:
      return Key(writer, "type", "boolean");
    case Code::Int8:
      return IntegerOf<int8_t>(writer);
    case Code::UInt8:
      return IntegerOf<uint8_t>(writer);
    case Code::Int16:
      return IntegerOf<int16_t>(writer);
    case Code::UInt16:
      return IntegerOf<uint16_t>(writer);
    case Code::Int32:
      return IntegerOf<int32_t>(writer, "int32");
    case Code::UInt32:
      return IntegerOf<uint32_t>(writer);
    case Code::Int64:
      return IntegerOf<int64_t>(writer, "int64");
    case Code::UInt64:
      return IntegerOf<uint64_t>(writer);
    case Code::Float:
      return NumberOrNull(writer, "float");
    case Code::Double:
      return NumberOrNull(writer, "double");
    case Code::String:
      return Key(writer, "type", "string");
    case Code::ByteArray:
      Key(writer, "type", "string");
      Key(writer, "contentEncoding", "base64");
      return Key(writer, "contentMediaType", "application/octet-stream");
    case Code::Vector:
      Key(writer, "type", "array");
      writer.Key("items");
      return ElementSchema(writer, elementType, typeName, names);
    case Code::Map:
      Key(writer, "type", "object");
      writer.Key("additionalProperties");
      // A map of no element type or of dynamic objects takes any value per key, written as true
      // instead of a schema.
      if (elementType == Code::None || elementType == Code::Object) {
        writer.Bool(true);
        return;
      }
      return ElementSchema(writer, elementType, typeName, names);
    case Code::Enum:
    case Code::Struct:
      return Named(writer, type, typeName, names);
    case Code::Callback:
      // A callback has no JSON Schema type; the extension key marks it and leaves the value
      // unconstrained.
      return Key(writer, "x-zun-native-type", "callback");
    default:
      return;  // a dynamic value, or no value: any JSON value
  }
}

// The walk stops at memberCount or at the end of the linked list, whichever comes first.
void Enumeration(OpenApiWriter& writer, const ApiType& type) {
  Key(writer, "type", "string");
  writer.Key("enum");
  writer.StartArray();
  const ApiEnumValue* value = type.values;
  for (uint32_t i = 0; i < type.memberCount && value != nullptr; ++i, value = value->next)
    writer.String(Text(value->name));
  writer.EndArray();
}

// Every field not marked optional is required. The required names are collected while the
// properties are written, then listed after them, and only when there is at least one.
void Record(OpenApiWriter& writer, const ApiType& type, const SchemaNames& names) {
  Key(writer, "type", "object");
  std::vector<const char*> required;
  writer.Key("properties");
  writer.StartObject();
  const ApiField* field = type.fields;
  for (uint32_t i = 0; i < type.memberCount && field != nullptr; ++i, field = field->next) {
    writer.Key(Text(field->name));
    WriteValueSchema(writer, field->type, field->elementType, field->typeName, field->description, names);
    if (field->optional == 0) required.push_back(Text(field->name));
  }
  writer.EndObject();
  if (!required.empty()) {
    writer.Key("required");
    writer.StartArray();
    for (const char* name : required) writer.String(name);
    writer.EndArray();
  }
  // The host writes a record's fields and nothing else.
  writer.Key("additionalProperties");
  writer.Bool(false);
}

}  // namespace

SchemaNames::SchemaNames(const ApiDescription& description) {
  // The error schema's key is taken from the start, so a type named "zun.Error" gets
  // "zun.Error_2".
  std::set<std::string> taken{kErrorSchemaKey};
  const ApiType* type = description.types;
  for (uint32_t i = 0; i < description.typeCount && type != nullptr; ++i, type = type->next) {
    const std::string name = Text(type->name);
    // A repeated name keeps the key of its first type, so references to it resolve to that
    // component.
    if (keys_.count(name) != 0) continue;
    const std::string base = KeyOf(name);
    std::string key = base;
    // Suffixes count up from 2 until a key is free: types "a b" then "a_b" get "a_b" and "a_b_2".
    for (unsigned suffix = 2; taken.count(key) != 0; ++suffix) key = base + "_" + std::to_string(suffix);
    taken.insert(key);
    keys_.emplace(name, key);
  }
}

const std::string* SchemaNames::Find(const char* typeName) const {
  // A type with an empty name is stored under "" but is never found, so values naming no type stay
  // unnamed.
  if (typeName == nullptr || *typeName == '\0') return nullptr;
  const auto found = keys_.find(typeName);
  return found == keys_.end() ? nullptr : &found->second;
}

void WriteValueSchema(OpenApiWriter& writer, uint32_t type, uint32_t elementType, const char* typeName,
                      const char* description, const SchemaNames& names) {
  writer.StartObject();
  if (*Text(description) != '\0') Key(writer, "description", description);
  // A word past kLastNativeTypeCode maps to no type and reaches the default case, which leaves the
  // value open.
  SchemaMembers(writer, CodeOfWord(type, kLastNativeTypeCode), CodeOfWord(elementType, kLastNativeTypeCode),
                Text(typeName), names);
  writer.EndObject();
}

void WriteTypeComponent(OpenApiWriter& writer, const ApiType& type, const SchemaNames& names) {
  writer.StartObject();
  if (*Text(type.description) != '\0') Key(writer, "description", type.description);
  // Fields are checked first, so a type with both fields and enumerators is written as a record.
  if (type.fields != nullptr) {
    Record(writer, type, names);
  } else if (type.values != nullptr) {
    Enumeration(writer, type);
  } else {
    // Neither members nor enumerators: a record without members.
    Key(writer, "type", "object");
    writer.Key("additionalProperties");
    writer.Bool(false);
  }
  writer.EndObject();
}

// The error schema leaves additionalProperties unset, so answers may carry members beside "error".
void WriteErrorSchema(OpenApiWriter& writer) {
  writer.StartObject();
  Key(writer, "description", "Every failed answer of the host and of the plugin's functions");
  Key(writer, "type", "object");
  writer.Key("properties");
  writer.StartObject();
  writer.Key("error");
  writer.StartObject();
  Key(writer, "type", "string");
  writer.EndObject();
  writer.EndObject();
  writer.Key("required");
  writer.StartArray();
  writer.String("error");
  writer.EndArray();
  writer.EndObject();
}

}  // namespace zun::host
