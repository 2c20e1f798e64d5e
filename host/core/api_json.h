// A plugin's API description as JSON (describe --json, GET /_host/api); each
// type carries its display text beside its codes' names.
//
//   {"name", "module", "apiVersion",
//    "functions": [{"name", "namespace", "method", "path", "description",
//                   "help", "tags", "threadSafe", "returns", "asyncResultType",
//                   "arguments": [{"name", "description", "location",
//                                  "type", "elementType", "typeName",
//                                  "typeText", "optional"}]}],
//    "types": [{"name", "namespace", "size", "description", "tags",
//               "fields": [...] or "enumerators": [{"name", "description",
//                                                   "value"}]}],
//    "events": [{"name", "namespace", "payloadType", "description", "tags"}]}
#pragma once

#include "host/core/flat_json.h"

namespace zun::host {

class LoadedPlugin;

template <typename Writer>
void WritePluginJson(Writer& writer, const LoadedPlugin& plugin);

}  // namespace zun::host
