// A plugin's API description as JSON (describe --json, GET /_host/api) and
// the names the host gives type codes and argument locations.
//
//   {"name", "module", "apiVersion",
//    "functions": [{"name", "namespace", "method", "path", "description",
//                   "help", "tags", "threadSafe", "returns", "asyncResultType",
//                   "arguments": [{"name", "description", "location",
//                                  "type", "elementType", "typeName",
//                                  "optional"}]}],
//    "types": [{"name", "namespace", "size", "description", "tags",
//               "fields": [...] or "enumerators": [{"name", "description",
//                                                   "value"}]}],
//    "events": [{"name", "namespace", "payloadType", "description", "tags"}]}
#pragma once

#include <cstdint>
#include <string>

#include "host/flat_json.h"

namespace zun::host {

class LoadedPlugin;

// "bool", "int8", ... "map" for the native type codes 1-19; "" otherwise.
[[nodiscard]] const char* TypeCodeName(uint32_t code);
// "any", "query", "path", "direct", "header", "body"; "?" otherwise.
[[nodiscard]] const char* LocationName(uint32_t location);
// A type as people read it: "uint64", "vector<Party>", "enum PartyPrivacy".
[[nodiscard]] std::string TypeText(uint32_t type, uint32_t elementType, const char* typeName);

template <typename Writer>
void WritePluginJson(Writer& writer, const LoadedPlugin& plugin);

}  // namespace zun::host
