// The OpenAPI document of one plugin: paths, webhooks, components and the
// functions no operation expresses.
#include "host/core/openapi_document.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "boundary/api_description.h"
#include "boundary/api_reader.h"
#include "boundary/ascii.h"
#include "boundary/request_method.h"
#include "boundary/wire_codes.h"
#include "host/core/openapi_schema.h"

namespace zun::host {

namespace {

// Every operation's "default" response points here; WriteComponents defines it under
// components/responses.
constexpr const char* kErrorResponseRef = "#/components/responses/Error";
// Every request body is offered in these three types, each with the same schema.
constexpr std::array<const char*, 3> kBodyContentTypes = {"application/json", "application/x-yaml",
                                                          "application/x-msgpack"};

// Text turns null into an empty string, so absent record fields can be written and compared; Empty
// treats null and "" alike.
const char* Text(const char* text) { return text != nullptr ? text : ""; }
bool Empty(const char* text) { return *Text(text) == '\0'; }

void Key(OpenApiWriter& writer, const char* key, const char* value) {
  writer.Key(key);
  writer.String(Text(value));
}

// Walks the records by next, stopping after count records or at a null next, whichever comes
// first, so a count longer than the chain is harmless.
template <typename Record, typename Visit>
void ForEach(const Record* first, uint32_t count, Visit visit) {
  const Record* record = first;
  for (uint32_t i = 0; i < count && record != nullptr; ++i, record = record->next) visit(*record);
}

// A route template as an OpenAPI path: "{+rest}" and "{#part}" become plain
// placeholders (marked on their parameters); an unclosed placeholder is
// dropped as the router drops it.
struct OpenApiPath {
  std::string path;
  std::vector<std::string> placeholders;
  std::set<std::string> rest;  // placeholders that may span "/"
};

// For "/files/{+rest}" the path is "/files/{rest}", the placeholders ["rest"] and rest {"rest"}.
// For "/a/{id" no close is found, so "/a/" is kept and "{id" dropped; a template with no brace is
// copied whole, since substr(at, npos) takes the rest.
OpenApiPath ConvertTemplate(const std::string& pathTemplate) {
  OpenApiPath converted;
  size_t at = 0;
  while (at < pathTemplate.size()) {
    const size_t open = pathTemplate.find('{', at);
    const size_t close = open == std::string::npos ? open : pathTemplate.find('}', open);
    if (close == std::string::npos) {
      converted.path += pathTemplate.substr(at, open == std::string::npos ? open : open - at);
      break;
    }
    converted.path += pathTemplate.substr(at, open - at);
    std::string name = pathTemplate.substr(open + 1, close - open - 1);
    // An empty name ("{}") is kept as a plain placeholder; a leading + or # marks one that spans
    // segments and is removed from the name.
    const bool rest = !name.empty() && (name[0] == '+' || name[0] == '#');
    if (rest) name.erase(0, 1);
    converted.path += "{" + name + "}";
    converted.placeholders.push_back(name);
    if (rest) converted.rest.insert(name);
    at = close + 1;
  }
  return converted;
}

// Where each function goes: an operation, or the list with its reason.
struct Placement {
  const ApiFunction* function = nullptr;
  OpenApiPath path;
  std::string method;            // lower case for an operation; the label otherwise
  const char* reason = nullptr;  // null: an operation
};

// taken holds the (path, method) pairs already given to operations, in the order functions are
// placed, so of two GET "/x" functions the earlier gets the operation and the later is listed.
Placement Place(const ApiFunction& function, std::set<std::pair<std::string, std::string>>& taken) {
  Placement placement;
  placement.function = &function;
  placement.path = ConvertTemplate(Text(function.pathTemplate));
  const HttpMethod method = FunctionMethod(function);
  if (method == HttpMethod::Other) {
    placement.method = Text(function.methodName);
    placement.reason = "method given by name";
  } else if (method == HttpMethod::None) {
    placement.method = "*";
    placement.reason = "any method";
  } else {
    placement.method = AsciiLowerCase(HttpMethodName(method));
  }
  // Functions listed by method skip the route check and claim no pair, so they never block a later
  // operation.
  if (placement.reason != nullptr) return placement;
  // A converted path that is empty or does not start with "/" has no route, such as "" or "run".
  if (placement.path.path.empty() || placement.path.path[0] != '/') {
    placement.reason = "no route: called by name";
  } else if (!taken.insert({placement.path.path, placement.method}).second) {
    placement.reason = "an earlier function answers the same method and route";
  }
  return placement;
}

struct ArgumentView {
  const ApiArgument* argument = nullptr;
  const char* in = nullptr;  // "path", "query", "header"; null: not a parameter
  bool anywhere = false;
};

struct OperationArguments {
  std::vector<ArgumentView> parameters;
  const ApiArgument* body = nullptr;
  std::vector<const ApiArgument*> direct;
  std::vector<std::string> unreadPlaceholders;
};

bool Names(const std::vector<std::string>& list, const char* name) {
  for (const std::string& entry : list) {
    if (entry == name) return true;
  }
  return false;
}

OperationArguments SortArguments(const ApiFunction& function, const OpenApiPath& path) {
  // Locations are matched to arguments by position; an argument past the end of the list counts as
  // Any.
  const std::vector<ArgumentLocation> locations = FunctionArgumentLocations(function);
  OperationArguments sorted;
  std::set<std::string> read;
  size_t index = 0;
  ForEach(function.arguments, function.argumentCount, [&](const ApiArgument& argument) {
    const ArgumentLocation location = index < locations.size() ? locations[index] : ArgumentLocation::Any;
    ++index;
    const bool inPath = Names(path.placeholders, Text(argument.name));
    const bool anywhere = location == ArgumentLocation::Any;
    ArgumentView view{&argument, nullptr, anywhere};
    // A Path or Any argument named by a placeholder goes in the path; a Path argument not named by
    // one falls through every branch and becomes direct, as do DirectOnly arguments and every Body
    // argument after the first.
    if ((anywhere || location == ArgumentLocation::Path) && inPath) {
      view.in = "path";
      read.insert(Text(argument.name));
    } else if (anywhere || location == ArgumentLocation::Query) {
      view.in = "query";
    } else if (location == ArgumentLocation::Header) {
      view.in = "header";
    } else if (location == ArgumentLocation::Body && sorted.body == nullptr) {
      sorted.body = &argument;
      return;
    }
    if (view.in != nullptr) {
      sorted.parameters.push_back(view);
    } else {
      sorted.direct.push_back(&argument);
    }
  });
  // Placeholders no argument reads are still parameters; inserting into read also keeps a
  // placeholder named twice in the template from being added twice.
  for (const std::string& placeholder : path.placeholders) {
    if (read.insert(placeholder).second) sorted.unreadPlaceholders.push_back(placeholder);
  }
  return sorted;
}

void WriteParameter(OpenApiWriter& writer, const ArgumentView& view, const OpenApiPath& path,
                    const SchemaNames& names) {
  const ApiArgument& argument = *view.argument;
  // Path parameters are always required, whatever optional says; the others are required when
  // optional is 0.
  const bool inPath = std::string(view.in) == "path";
  writer.StartObject();
  Key(writer, "name", argument.name);
  Key(writer, "in", view.in);
  if (!Empty(argument.description)) Key(writer, "description", argument.description);
  writer.Key("required");
  writer.Bool(inPath || argument.optional == 0);
  writer.Key("schema");
  WriteValueSchema(writer, argument.type, argument.elementType, argument.typeName, "", names);
  if (view.anywhere) Key(writer, "x-zun-location", "any");
  // Only a path parameter can carry the spanning mark, and only when its placeholder began with +
  // or #.
  if (inPath && path.rest.count(Text(argument.name)) != 0) {
    writer.Key("x-zun-spans-segments");
    writer.Bool(true);
  }
  writer.EndObject();
}

// A placeholder no argument reads has no type to describe, so its schema is a string.
void WriteUnreadPlaceholder(OpenApiWriter& writer, const std::string& name, const OpenApiPath& path) {
  writer.StartObject();
  Key(writer, "name", name.c_str());
  Key(writer, "in", "path");
  Key(writer, "description", "Matched by the route; no argument reads it");
  writer.Key("required");
  writer.Bool(true);
  writer.Key("schema");
  writer.StartObject();
  Key(writer, "type", "string");
  writer.EndObject();
  if (path.rest.count(name) != 0) {
    writer.Key("x-zun-spans-segments");
    writer.Bool(true);
  }
  writer.EndObject();
}

void WriteParameters(OpenApiWriter& writer, const OperationArguments& arguments, const OpenApiPath& path,
                     const SchemaNames& names) {
  // With neither list filled, no "parameters" key is written at all.
  if (arguments.parameters.empty() && arguments.unreadPlaceholders.empty()) return;
  writer.Key("parameters");
  writer.StartArray();
  for (const ArgumentView& view : arguments.parameters) WriteParameter(writer, view, path, names);
  for (const std::string& name : arguments.unreadPlaceholders) WriteUnreadPlaceholder(writer, name, path);
  writer.EndArray();
}

void WriteRequestBody(OpenApiWriter& writer, const ApiArgument& body, const SchemaNames& names) {
  writer.Key("requestBody");
  writer.StartObject();
  if (!Empty(body.description)) Key(writer, "description", body.description);
  writer.Key("required");
  // required follows optional == 0, as it does for direct arguments; the body argument's name goes
  // in x-zun-argument.
  writer.Bool(body.optional == 0);
  writer.Key("content");
  writer.StartObject();
  for (const char* contentType : kBodyContentTypes) {
    writer.Key(contentType);
    writer.StartObject();
    writer.Key("schema");
    WriteValueSchema(writer, body.type, body.elementType, body.typeName, "", names);
    writer.EndObject();
  }
  writer.EndObject();
  Key(writer, "x-zun-argument", body.name);
  writer.EndObject();
}

void WriteDirectArguments(OpenApiWriter& writer, const std::vector<const ApiArgument*>& direct,
                          const SchemaNames& names) {
  if (direct.empty()) return;
  writer.Key("x-zun-direct-arguments");
  writer.StartArray();
  for (const ApiArgument* argument : direct) {
    writer.StartObject();
    Key(writer, "name", argument->name);
    if (!Empty(argument->description)) Key(writer, "description", argument->description);
    writer.Key("required");
    writer.Bool(argument->optional == 0);
    writer.Key("schema");
    WriteValueSchema(writer, argument->type, argument->elementType, argument->typeName, "", names);
    writer.EndObject();
  }
  writer.EndArray();
}

void WriteResponses(OpenApiWriter& writer, const ApiFunction& function, const SchemaNames& names) {
  writer.Key("responses");
  writer.StartObject();
  writer.Key("2XX");
  writer.StartObject();
  // A return type whose code comes out as None gets only a description; any other code gets a JSON
  // schema.
  if (CodeOfWord(function.returnType, kLastNativeTypeCode) == NativeTypeCode::None) {
    // No described value: the function answers nothing, or writes a body
    // of its own.
    Key(writer, "description", "The function's answer; its body is not described");
  } else {
    Key(writer, "description", "The function's result");
    writer.Key("content");
    writer.StartObject();
    writer.Key("application/json");
    writer.StartObject();
    writer.Key("schema");
    WriteValueSchema(writer, function.returnType, function.returnElementType, function.returnTypeName, "",
                     names);
    writer.EndObject();
    writer.EndObject();
  }
  writer.EndObject();
  // Every operation's failure response is the shared Error response, whatever its status.
  writer.Key("default");
  writer.StartObject();
  Key(writer, "$ref", kErrorResponseRef);
  writer.EndObject();
  writer.EndObject();
}

void WriteAsyncResult(OpenApiWriter& writer, const ApiFunction& function, const SchemaNames& names) {
  // Written only when the function names an async result type, described as a Struct of that name.
  if (Empty(function.asyncResultTypeName)) return;
  writer.Key("x-zun-async-result");
  WriteValueSchema(writer, WireWord(NativeTypeCode::Struct), WireWord(NativeTypeCode::None),
                   function.asyncResultTypeName, "", names);
}

void WriteTags(OpenApiWriter& writer, const char* const* tags, uint32_t count) {
  // A null list or a zero count writes no tags key.
  if (tags == nullptr || count == 0) return;
  writer.Key("tags");
  writer.StartArray();
  for (uint32_t i = 0; i < count; ++i) writer.String(Text(tags[i]));
  writer.EndArray();
}

// The operation's members; the caller opens and closes the object.
void WriteOperationMembers(OpenApiWriter& writer, const Placement& placement, const SchemaNames& names) {
  const ApiFunction& function = *placement.function;
  Key(writer, "operationId", function.name);
  // The summary falls back on the function's name when it has no description.
  Key(writer, "summary", Empty(function.description) ? function.name : function.description);
  if (!Empty(function.help)) Key(writer, "description", function.help);
  WriteTags(writer, function.tags, function.tagCount);
  // Listed functions go through the same sorting, against the path converted from their template,
  // so their parameters are written too.
  const OperationArguments arguments = SortArguments(function, placement.path);
  WriteParameters(writer, arguments, placement.path, names);
  if (arguments.body != nullptr) WriteRequestBody(writer, *arguments.body, names);
  WriteResponses(writer, function, names);
  WriteDirectArguments(writer, arguments.direct, names);
  WriteAsyncResult(writer, function, names);
}

void WritePaths(OpenApiWriter& writer, const std::vector<Placement>& placements, const SchemaNames& names) {
  std::map<std::string, std::vector<const Placement*>> byPath;
  for (const Placement& placement : placements) {
    // Only placements with no reason become operations; std::map writes the paths sorted, and each
    // path's methods keep the order the functions were placed in.
    if (placement.reason == nullptr) byPath[placement.path.path].push_back(&placement);
  }
  writer.Key("paths");
  writer.StartObject();
  for (const auto& [path, operations] : byPath) {
    writer.Key(path.c_str());
    writer.StartObject();
    // No two placements here share a method, since Place gave the later one of such a pair a
    // reason.
    for (const Placement* placement : operations) {
      writer.Key(placement->method.c_str());
      writer.StartObject();
      WriteOperationMembers(writer, *placement, names);
      writer.EndObject();
    }
    writer.EndObject();
  }
  writer.EndObject();
}

void WriteListedFunctions(OpenApiWriter& writer, const std::vector<Placement>& placements,
                          const SchemaNames& names) {
  // The key is written even when every function is an operation, as an empty array.
  writer.Key("x-zun-functions");
  writer.StartArray();
  for (const Placement& placement : placements) {
    if (placement.reason == nullptr) continue;
    writer.StartObject();
    Key(writer, "x-zun-reason", placement.reason);
    Key(writer, "x-zun-method", placement.method.c_str());
    // The route is the raw template, before ConvertTemplate, so "{+rest}" stays as written.
    Key(writer, "x-zun-route", placement.function->pathTemplate);
    WriteOperationMembers(writer, placement, names);
    writer.EndObject();
  }
  writer.EndArray();
}

void WriteWebhook(OpenApiWriter& writer, const ApiEvent* event, const std::string& name, bool subscribed,
                  const SchemaNames& names) {
  writer.Key(name.c_str());
  writer.StartObject();
  writer.Key("post");
  writer.StartObject();
  Key(writer, "operationId", ("event." + name).c_str());
  // A null event is one the plugin subscribed to without declaring it; its payload is written as a
  // plain Object with no type name, a declared one's as a Struct of its payload type.
  const bool described = event != nullptr && !Empty(event->description);
  Key(writer, "summary", described ? event->description : name.c_str());
  if (event != nullptr) WriteTags(writer, event->tags, event->tagCount);
  writer.Key("requestBody");
  writer.StartObject();
  Key(writer, "description", event != nullptr ? "The event's payload" : "The core's payload; not described");
  writer.Key("content");
  writer.StartObject();
  writer.Key("application/json");
  writer.StartObject();
  writer.Key("schema");
  WriteValueSchema(writer, WireWord(event != nullptr ? NativeTypeCode::Struct : NativeTypeCode::Object),
                   WireWord(NativeTypeCode::None), event != nullptr ? event->payloadTypeName : "", "", names);
  writer.EndObject();
  writer.EndObject();
  writer.EndObject();
  writer.Key("responses");
  writer.StartObject();
  writer.Key("200");
  writer.StartObject();
  Key(writer, "description", "Delivered");
  writer.EndObject();
  writer.EndObject();
  writer.Key("x-zun-declared");
  // x-zun-declared and x-zun-subscribed tell the three cases apart: declared only, subscribed
  // only, or both.
  writer.Bool(event != nullptr);
  writer.Key("x-zun-subscribed");
  writer.Bool(subscribed);
  writer.EndObject();
  writer.EndObject();
}

void WriteWebhooks(OpenApiWriter& writer, const OpenApiSource& source, const SchemaNames& names) {
  // The set drops duplicate subscriptions and yields the names sorted.
  const std::set<std::string> subscribed(source.subscribedEvents.begin(), source.subscribedEvents.end());
  std::map<std::string, const ApiEvent*> events;
  // Subscribed names go in first with no record and declared events fill in theirs, so declared
  // {a} and subscribed {a, b} give a (declared, subscribed) and b (subscribed only).
  for (const std::string& name : subscribed) events.emplace(name, nullptr);
  ForEach(source.description->events, source.description->eventCount,
          [&](const ApiEvent& event) { events[Text(event.name)] = &event; });
  writer.Key("webhooks");
  writer.StartObject();
  for (const auto& [name, event] : events)
    WriteWebhook(writer, event, name, subscribed.count(name) != 0, names);
  writer.EndObject();
}

void WriteComponents(OpenApiWriter& writer, const ApiDescription& description, const SchemaNames& names) {
  writer.Key("components");
  writer.StartObject();
  writer.Key("schemas");
  writer.StartObject();
  std::set<std::string> written;
  ForEach(description.types, description.typeCount, [&](const ApiType& type) {
    // A type whose name has no schema key, or whose key was already written, is skipped, so each
    // key appears once, for the first type that has it.
    const std::string* key = names.Find(type.name);
    if (key == nullptr || !written.insert(*key).second) return;
    writer.Key(key->c_str());
    WriteTypeComponent(writer, type, names);
  });
  // The error schema comes after the plugin's types, under a key of its own that the Error
  // response below refers to.
  writer.Key(kErrorSchemaKey);
  WriteErrorSchema(writer);
  writer.EndObject();
  writer.Key("responses");
  writer.StartObject();
  writer.Key("Error");
  writer.StartObject();
  Key(writer, "description", "The failure: {\"error\": text}");
  writer.Key("content");
  writer.StartObject();
  writer.Key("application/json");
  writer.StartObject();
  writer.Key("schema");
  writer.StartObject();
  Key(writer, "$ref", (std::string("#/components/schemas/") + kErrorSchemaKey).c_str());
  writer.EndObject();
  writer.EndObject();
  writer.EndObject();
  writer.EndObject();
  writer.EndObject();
  writer.EndObject();
}

void WriteInfo(OpenApiWriter& writer, const OpenApiSource& source) {
  writer.Key("info");
  writer.StartObject();
  Key(writer, "title", source.title.c_str());
  // An empty version is written as "0", so info.version is never an empty string.
  Key(writer, "version", source.version.empty() ? "0" : source.version.c_str());
  const std::string description = "The functions of the plugin " + source.title + " as zun-host serves them.";
  Key(writer, "description", description.c_str());
  writer.EndObject();
  writer.Key("servers");
  writer.StartArray();
  writer.StartObject();
  Key(writer, "url", "/");
  Key(writer, "description", "The zun-host serving the plugin");
  writer.EndObject();
  writer.EndArray();
  // The host asks no credentials: it listens on the loopback interface only.
  writer.Key("security");
  writer.StartArray();
  writer.EndArray();
}

// Every tag an operation uses, declared once.
void WriteTagList(OpenApiWriter& writer, const std::vector<Placement>& placements) {
  // Tags come from every function, operation or listed, but not from events; the set sorts them
  // and drops duplicates.
  std::set<std::string> tags;
  for (const Placement& placement : placements) {
    const ApiFunction& function = *placement.function;
    for (uint32_t i = 0; function.tags != nullptr && i < function.tagCount; ++i)
      tags.insert(Text(function.tags[i]));
  }
  writer.Key("tags");
  writer.StartArray();
  for (const std::string& tag : tags) {
    writer.StartObject();
    Key(writer, "name", tag.c_str());
    writer.EndObject();
  }
  writer.EndArray();
}

}  // namespace

std::string WriteOpenApiDocument(const OpenApiSource& source) {
  // A null description is replaced by an empty static one, which outlives the call, so the writer
  // runs with no functions, events or types.
  static const ApiDescription kEmpty{};
  // The caller's source is copied, so the substitution leaves it unchanged.
  OpenApiSource described = source;
  if (described.description == nullptr) described.description = &kEmpty;
  const ApiDescription& description = *described.description;
  const SchemaNames names(description);
  std::vector<Placement> placements;
  // Placement happens before any writing because the tag list, the paths and the listed functions
  // all read it, and taken must see the functions in document order.
  std::set<std::pair<std::string, std::string>> taken;
  ForEach(description.functions, description.functionCount,
          [&](const ApiFunction& function) { placements.push_back(Place(function, taken)); });

  rapidjson::StringBuffer buffer;
  OpenApiWriter writer(buffer);
  writer.SetIndent(' ', 2);
  writer.StartObject();
  // The top-level members are written in this fixed order; WritePaths and WriteListedFunctions
  // together cover every function exactly once.
  Key(writer, "openapi", "3.1.0");
  WriteInfo(writer, described);
  WriteTagList(writer, placements);
  WritePaths(writer, placements, names);
  WriteWebhooks(writer, described, names);
  WriteComponents(writer, description, names);
  WriteListedFunctions(writer, placements, names);
  writer.EndObject();
  // GetSize gives the written length, so the string is built from exactly those bytes.
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace zun::host
