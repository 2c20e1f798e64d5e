// zun-host describe.
#include "host/core/describe_command.h"

#include <string>

#include "boundary/api_description.h"
#include "boundary/api_reader.h"
#include "host/core/api_json.h"
#include "host/core/plugin_host.h"

namespace zun::host {

namespace {

// Every name and text is routed through ApiText before printing.
const char* Text(const char* text) { return ApiText(text); }

void DescribeFunction(std::FILE* out, const ApiFunction& function) {
  // The route is copied into a std::string so it can be printed with %s.
  const std::string path(FunctionRouteTemplate(function));
  const std::string method = MethodLabel(FunctionMethod(function), Text(function.methodName));
  // The method is left-aligned in 7 columns so the routes line up.
  std::fprintf(out, "    %-7s %s  %s", method.c_str(), path.c_str(), Text(function.name));
  // The ": description" part is printed only when the text is not empty.
  if (*Text(function.description) != '\0') std::fprintf(out, ": %s", function.description);
  std::fprintf(out, "\n");
  // Computed once per function and indexed by the argument's record index.
  const std::vector<ArgumentLocation> locations = FunctionArgumentLocations(function);
  ForEachApiRecord(function.arguments, function.argumentCount, [&](const ApiArgument& argument, uint32_t i) {
    std::fprintf(out, "        %s: %s, %s%s\n", Text(argument.name),
                 TypeDisplayText(argument.type, argument.elementType, argument.typeName).c_str(),
                 ArgumentLocationName(locations[i]), argument.optional ? ", optional" : "");
  });
  std::fprintf(
      out, "        returns %s\n",
      TypeDisplayText(function.returnType, function.returnElementType, function.returnTypeName).c_str());
}

void DescribeType(std::FILE* out, const ApiType& type) {
  // Three shapes are handled. A type with fields prints one line per field. A type with neither
  // fields nor values is a record with no members. Any other type is an enum printed on one line,
  // such as "enum E: A = 0, B = 1".
  if (type.fields != nullptr) {
    std::fprintf(out, "    record %s (%u bytes)\n", Text(type.name), type.size);
    ForEachApiRecord(type.fields, type.memberCount, [&](const ApiField& field, uint32_t) {
      std::fprintf(out, "        %s: %s%s\n", Text(field.name),
                   TypeDisplayText(field.type, field.elementType, field.typeName).c_str(),
                   field.optional ? ", optional" : "");
    });
    return;
  }
  if (type.values == nullptr) {
    std::fprintf(out, "    record %s (%u bytes, no members)\n", Text(type.name), type.size);
    return;
  }
  std::string enumerators;
  ForEachApiRecord(type.values, type.memberCount, [&](const ApiEnumValue& value, uint32_t) {
    // Separates the enumerators with ", ", but not before the first one.
    enumerators += (enumerators.empty() ? "" : ", ") + std::string(Text(value.name)) + " = " +
                   std::to_string(value.value);
  });
  std::fprintf(out, "    enum %s: %s\n", Text(type.name), enumerators.c_str());
}

void DescribePlugin(std::FILE* out, const LoadedPlugin& plugin) {
  const ApiDescription& description = plugin.Description();
  std::fprintf(out, "%s (plugin API %s) from %s\n", plugin.Name().c_str(), plugin.ApiVersion().c_str(),
               plugin.Path().c_str());
  // The colon follows the count only when the count is nonzero, so an empty section prints
  // "functions (0)".
  std::fprintf(out, "  functions (%u)%s\n", description.functionCount, description.functionCount ? ":" : "");
  ForEachApiRecord(description.functions, description.functionCount,
                   [&](const ApiFunction& function, uint32_t) { DescribeFunction(out, function); });
  std::fprintf(out, "  types (%u)%s\n", description.typeCount, description.typeCount ? ":" : "");
  ForEachApiRecord(description.types, description.typeCount,
                   [&](const ApiType& type, uint32_t) { DescribeType(out, type); });
  std::fprintf(out, "  events (%u)%s\n", description.eventCount, description.eventCount ? ":" : "");
  ForEachApiRecord(description.events, description.eventCount, [&](const ApiEvent& event, uint32_t) {
    std::fprintf(out, "    %s (%s)", Text(event.name), Text(event.payloadTypeName));
    if (*Text(event.description) != '\0') std::fprintf(out, ": %s", event.description);
    std::fprintf(out, "\n");
  });
}

}  // namespace

void DescribeText(std::FILE* out, const PluginHost& host) {
  bool first = true;
  for (const auto& plugin : host.Plugins()) {
    // Puts a blank line between plugins but none before the first.
    if (!first) std::fprintf(out, "\n");
    first = false;
    DescribePlugin(out, *plugin);
  }
}

// Prints a JSON array holding one object per loaded plugin, indented by 2 spaces and followed by a
// newline. With no plugins it prints "[]".
void DescribeJson(std::FILE* out, const PluginHost& host) {
  rapidjson::StringBuffer buffer;
  PrettyJsonWriter writer(buffer);
  writer.SetIndent(' ', 2);
  writer.StartArray();
  for (const auto& plugin : host.Plugins()) WritePluginJson(writer, *plugin);
  writer.EndArray();
  std::fprintf(out, "%s\n", buffer.GetString());
}

}  // namespace zun::host
