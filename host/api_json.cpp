// API descriptions as JSON.
#include "host/api_json.h"

#include <array>
#include <vector>

#include "boundary/api_description.h"
#include "boundary/request_method.h"
#include "host/plugin_module.h"
#include "host/route_table.h"

namespace zun::host {

namespace {

// Indexed by type code 0 to 19; codes 15, 16, 17 and 19, which TypeText handles apart, are the
// vector, enum, struct and map entries.
constexpr std::array<const char*, 20> kTypeNames = {
    "",      "bool",   "int8",   "uint8",  "int16", "uint16", "int32", "uint32", "int64",    "uint64",
    "float", "double", "string", "object", "blob",  "vector", "enum",  "struct", "callback", "map"};
// Indexed by location code; 0, "any", also stands in for an argument that has no location record.
constexpr std::array<const char*, 6> kLocationNames = {"any", "query", "path", "direct", "header", "body"};

// Walks a linked array, trusting neither the count nor the links alone.
template <typename Record, typename Visit>
void ForEach(const Record* first, uint32_t count, Visit visit) {
  // Stops after count records or at the first null link, whichever comes first, and passes each
  // record's index so callers can pair records of two lists.
  const Record* record = first;
  for (uint32_t i = 0; i < count && record != nullptr; ++i, record = record->next) visit(*record, i);
}

// Turns a null text into an empty one, so every member is still written as a JSON string.
const char* Text(const char* text) { return text != nullptr ? text : ""; }

template <typename Writer>
void Member(Writer& writer, const char* name, const char* value) {
  writer.Key(name);
  writer.String(Text(value));
}

template <typename Writer>
void Tags(Writer& writer, const char* const* tags, uint32_t count) {
  writer.Key("tags");
  writer.StartArray();
  // A null tag array writes an empty array whatever the count says.
  for (uint32_t i = 0; tags != nullptr && i < count; ++i) writer.String(Text(tags[i]));
  writer.EndArray();
}

template <typename Writer>
void TypeMembers(Writer& writer, uint32_t type, uint32_t elementType, const char* typeName) {
  Member(writer, "type", TypeCodeName(type));
  Member(writer, "elementType", TypeCodeName(elementType));
  Member(writer, "typeName", typeName);
}

template <typename Writer>
void WriteFunction(Writer& writer, const ApiFunction& function) {
  writer.StartObject();
  Member(writer, "name", function.name);
  Member(writer, "namespace", function.nameSpace);
  // The label is built from the method's code and its name, the name standing in as empty when it
  // is null.
  Member(writer, "method",
         MethodLabel(RequestMethodCode(function.method), Text(function.methodName)).c_str());
  // A null or empty path template falls back to the function's name.
  Member(writer, "path", *Text(function.pathTemplate) != '\0' ? function.pathTemplate : function.name);
  Member(writer, "description", function.description);
  Member(writer, "help", function.help);
  Tags(writer, function.tags, function.tagCount);
  writer.Key("threadSafe");
  writer.Bool(function.threadSafe != 0);
  writer.Key("returns");
  writer.StartObject();
  TypeMembers(writer, function.returnType, function.returnElementType, function.returnTypeName);
  writer.EndObject();
  Member(writer, "asyncResultType", function.asyncResultTypeName);
  // Locations form their own linked list, so they are gathered first and matched to arguments by
  // index; an argument past the end of the list gets location 0.
  std::vector<uint32_t> locations;
  ForEach(function.argumentLocations, function.argumentCount,
          [&](const ApiArgumentLocation& location, uint32_t) { locations.push_back(location.location); });
  writer.Key("arguments");
  writer.StartArray();
  ForEach(function.arguments, function.argumentCount, [&](const ApiArgument& argument, uint32_t i) {
    writer.StartObject();
    Member(writer, "name", argument.name);
    Member(writer, "description", argument.description);
    Member(writer, "location", LocationName(i < locations.size() ? locations[i] : 0));
    TypeMembers(writer, argument.type, argument.elementType, argument.typeName);
    writer.Key("optional");
    writer.Bool(argument.optional != 0);
    writer.EndObject();
  });
  writer.EndArray();
  writer.EndObject();
}

template <typename Writer>
void WriteType(Writer& writer, const ApiType& type) {
  writer.StartObject();
  Member(writer, "name", type.name);
  Member(writer, "namespace", type.nameSpace);
  writer.Key("size");
  writer.Uint(type.size);
  Member(writer, "description", type.description);
  Tags(writer, type.tags, type.tagCount);
  // A type with a field list is written with fields; any other is read as an enumeration, its
  // memberCount counting values instead, and both branches close the same array at the end.
  if (type.fields != nullptr) {
    writer.Key("fields");
    writer.StartArray();
    ForEach(type.fields, type.memberCount, [&](const ApiField& field, uint32_t) {
      writer.StartObject();
      Member(writer, "name", field.name);
      Member(writer, "description", field.description);
      writer.Key("offset");
      writer.Uint(field.offset);
      TypeMembers(writer, field.type, field.elementType, field.typeName);
      writer.Key("optional");
      writer.Bool(field.optional != 0);
      writer.EndObject();
    });
  } else {
    writer.Key("enumerators");
    writer.StartArray();
    ForEach(type.values, type.memberCount, [&](const ApiEnumValue& value, uint32_t) {
      writer.StartObject();
      Member(writer, "name", value.name);
      Member(writer, "description", value.description);
      writer.Key("value");
      writer.Int(value.value);
      writer.EndObject();
    });
  }
  writer.EndArray();
  writer.EndObject();
}

template <typename Writer>
void WriteEvent(Writer& writer, const ApiEvent& event) {
  writer.StartObject();
  Member(writer, "name", event.name);
  Member(writer, "namespace", event.nameSpace);
  Member(writer, "payloadType", event.payloadTypeName);
  Member(writer, "description", event.description);
  Tags(writer, event.tags, event.tagCount);
  writer.EndObject();
}

}  // namespace

// Codes of 20 and above give an empty name, which TypeText turns into "none".
const char* TypeCodeName(uint32_t code) { return code < kTypeNames.size() ? kTypeNames[code] : ""; }

// Out-of-range locations give "?", unlike type codes, which give an empty name.
const char* LocationName(uint32_t location) {
  return location < kLocationNames.size() ? kLocationNames[location] : "?";
}

// Example: type 15 with element code 6 and no name gives "vector<int32>"; type 19 named "Item"
// gives "map<string, Item>"; type 16 without a name gives "enum".
std::string TypeText(uint32_t type, uint32_t elementType, const char* typeName) {
  const std::string name = Text(typeName);
  switch (type) {
    case 15:
      return std::string("vector<") + (name.empty() ? TypeCodeName(elementType) : name) + ">";
    case 19:
      return std::string("map<string, ") + (name.empty() ? TypeCodeName(elementType) : name) + ">";
    case 16:
      return name.empty() ? "enum" : "enum " + name;
    case 17:
      return name.empty() ? "struct" : name;
    default:
      return *TypeCodeName(type) != '\0' ? TypeCodeName(type) : "none";
  }
}

// Writes the plugin's name, module path and API version, then its functions, types and events,
// each list walked with the same count-and-link guard.
template <typename Writer>
void WritePluginJson(Writer& writer, const LoadedPlugin& plugin) {
  const ApiDescription& description = plugin.Description();
  writer.StartObject();
  Member(writer, "name", plugin.Name().c_str());
  Member(writer, "module", plugin.Path().c_str());
  Member(writer, "apiVersion", plugin.ApiVersion().c_str());
  writer.Key("functions");
  writer.StartArray();
  ForEach(description.functions, description.functionCount,
          [&](const ApiFunction& function, uint32_t) { WriteFunction(writer, function); });
  writer.EndArray();
  writer.Key("types");
  writer.StartArray();
  ForEach(description.types, description.typeCount,
          [&](const ApiType& type, uint32_t) { WriteType(writer, type); });
  writer.EndArray();
  writer.Key("events");
  writer.StartArray();
  ForEach(description.events, description.eventCount,
          [&](const ApiEvent& event, uint32_t) { WriteEvent(writer, event); });
  writer.EndArray();
  writer.EndObject();
}

// Explicit instantiations for the two writers let the template's body stay in this file.
template void WritePluginJson<JsonWriter>(JsonWriter& writer, const LoadedPlugin& plugin);
template void WritePluginJson<PrettyJsonWriter>(PrettyJsonWriter& writer, const LoadedPlugin& plugin);

}  // namespace zun::host
