// API descriptions as JSON.
#include "host/core/api_json.h"

#include <vector>

#include "boundary/api_description.h"
#include "boundary/api_reader.h"
#include "host/core/plugin_module.h"

namespace zun::host {

namespace {

// Every string member is routed through ApiText before it reaches the writer.
const char* Text(const char* text) { return ApiText(text); }

template <typename Writer>
void Member(Writer& writer, const char* name, const char* value) {
  // Always writes the key, so each object has the same members whatever its values are.
  writer.Key(name);
  writer.String(Text(value));
}

template <typename Writer>
void Tags(Writer& writer, const char* const* tags, uint32_t count) {
  writer.Key("tags");
  writer.StartArray();
  // The nullptr guard makes a null tag list write an empty array even if `count` is nonzero. The
  // "tags" key is always present.
  for (uint32_t i = 0; tags != nullptr && i < count; ++i) writer.String(Text(tags[i]));
  writer.EndArray();
}

template <typename Writer>
void TypeMembers(Writer& writer, uint32_t type, uint32_t elementType, const char* typeName) {
  // Type codes are written as the names NativeTypeNameOfWord gives them. typeName is written as
  // stored, and typeText combines all three into the display form.
  Member(writer, "type", NativeTypeNameOfWord(type));
  Member(writer, "elementType", NativeTypeNameOfWord(elementType));
  Member(writer, "typeName", typeName);
  Member(writer, "typeText", TypeDisplayText(type, elementType, typeName).c_str());
}

// An argument or a record field: its name and description, where it sits
// (written by `writePlace`), its type and whether it may be left out.
template <typename Writer, typename Record, typename WritePlace>
void WriteTypedMember(Writer& writer, const Record& record, WritePlace writePlace) {
  writer.StartObject();
  Member(writer, "name", record.name);
  Member(writer, "description", record.description);
  // Called between the description and the type members, so an argument's "location" and a field's
  // "offset" sit at the same place in their objects.
  writePlace();
  TypeMembers(writer, record.type, record.elementType, record.typeName);
  writer.Key("optional");
  writer.Bool(record.optional != 0);
  writer.EndObject();
}

template <typename Writer>
void WriteFunction(Writer& writer, const ApiFunction& function) {
  writer.StartObject();
  Member(writer, "name", function.name);
  Member(writer, "namespace", function.nameSpace);
  // The label is built from the function's method code together with its methodName text.
  Member(writer, "method", MethodLabel(FunctionMethod(function), Text(function.methodName)).c_str());
  // The route template is copied into a std::string first, so Member gets a C string.
  Member(writer, "path", std::string(FunctionRouteTemplate(function)).c_str());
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
  // Computed once per function; the callback below indexes it with the record index that
  // ForEachApiRecord passes.
  const std::vector<ArgumentLocation> locations = FunctionArgumentLocations(function);
  writer.Key("arguments");
  writer.StartArray();
  ForEachApiRecord(function.arguments, function.argumentCount, [&](const ApiArgument& argument, uint32_t i) {
    WriteTypedMember(writer, argument,
                     [&] { Member(writer, "location", ArgumentLocationName(locations[i])); });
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
  // A type with a non-null field list is a record. Every other type, including one whose values
  // are null, is written under "enumerators".
  if (type.fields != nullptr) {
    writer.Key("fields");
    writer.StartArray();
    ForEachApiRecord(type.fields, type.memberCount, [&](const ApiField& field, uint32_t) {
      WriteTypedMember(writer, field, [&] {
        writer.Key("offset");
        // A field's place is its byte offset within the record.
        writer.Uint(field.offset);
      });
    });
  } else {
    writer.Key("enumerators");
    writer.StartArray();
    ForEachApiRecord(type.values, type.memberCount, [&](const ApiEnumValue& value, uint32_t) {
      writer.StartObject();
      Member(writer, "name", value.name);
      Member(writer, "description", value.description);
      writer.Key("value");
      // Written with Int, so negative enumerator values come out signed.
      writer.Int(value.value);
      writer.EndObject();
    });
  }
  // A single EndArray closes whichever array the branch above opened.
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

template <typename Writer>
void WritePluginJson(Writer& writer, const LoadedPlugin& plugin) {
  const ApiDescription& description = plugin.Description();
  writer.StartObject();
  Member(writer, "name", plugin.Name().c_str());
  Member(writer, "module", plugin.Path().c_str());
  Member(writer, "apiVersion", plugin.ApiVersion().c_str());
  writer.Key("functions");
  writer.StartArray();
  ForEachApiRecord(description.functions, description.functionCount,
                   [&](const ApiFunction& function, uint32_t) { WriteFunction(writer, function); });
  writer.EndArray();
  writer.Key("types");
  writer.StartArray();
  ForEachApiRecord(description.types, description.typeCount,
                   [&](const ApiType& type, uint32_t) { WriteType(writer, type); });
  writer.EndArray();
  writer.Key("events");
  writer.StartArray();
  ForEachApiRecord(description.events, description.eventCount,
                   [&](const ApiEvent& event, uint32_t) { WriteEvent(writer, event); });
  writer.EndArray();
  writer.EndObject();
}

// The header declares only the template, so these two writer types are the only ones that link.
template void WritePluginJson<JsonWriter>(JsonWriter& writer, const LoadedPlugin& plugin);
template void WritePluginJson<PrettyJsonWriter>(PrettyJsonWriter& writer, const LoadedPlugin& plugin);

}  // namespace zun::host
