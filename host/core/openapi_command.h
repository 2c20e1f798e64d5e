// zun-host openapi and GET /_host/openapi.json: the OpenAPI document of one
// loaded plugin, chosen by name or as the only one loaded.
#pragma once

#include <cstdio>
#include <string>

#include "host/core/expected.h"

namespace zun::host {

class LoadedPlugin;
class PluginHost;

// The plugin named `name`, or with an empty name the only plugin loaded.
[[nodiscard]] Expected<const LoadedPlugin*> ChoosePlugin(PluginHost& host, const std::string& name);

// The plugin's document, with the events it subscribed to in this host.
[[nodiscard]] std::string OpenApiDocumentOf(PluginHost& host, const LoadedPlugin& plugin);

// Prints the document of the plugin `name` chooses; 1 with a message on
// standard error when none is chosen.
int PrintOpenApi(FILE* out, PluginHost& host, const std::string& name);

}  // namespace zun::host
