// Choosing a loaded plugin and writing its OpenAPI document.
#include "host/core/openapi_command.h"

#include "host/core/host_log.h"
#include "host/core/host_messages.h"
#include "host/core/openapi_document.h"
#include "host/core/plugin_host.h"

namespace zun::host {

namespace {

// The names in the host's order, joined by ", "; empty when none is loaded.
std::string LoadedNames(PluginHost& host) {
  std::string names;
  for (const auto& plugin : host.Plugins()) names += (names.empty() ? "" : ", ") + plugin->Name();
  return names;
}

}  // namespace

Expected<const LoadedPlugin*> ChoosePlugin(PluginHost& host, const std::string& name) {
  // With no name, only a host with exactly one plugin chooses; none or several give kNamePlugin
  // with the count.
  if (name.empty()) {
    if (host.Plugins().size() == 1) return host.Plugins().front().get();
    return Failure{Printf(messages::kNamePlugin, host.Plugins().size(), LoadedNames(host).c_str())};
  }
  // With a name, the first plugin of that name is chosen.
  for (const auto& plugin : host.Plugins()) {
    if (plugin->Name() == name) return plugin.get();
  }
  return Failure{Printf(messages::kNoSuchPlugin, name.c_str(), LoadedNames(host).c_str())};
}

std::string OpenApiDocumentOf(PluginHost& host, const LoadedPlugin& plugin) {
  OpenApiSource source;
  // source points into the plugin's description, so it is used at once and not kept.
  source.description = &plugin.Description();
  source.title = plugin.Name();
  source.version = plugin.ApiVersion();
  // A snapshot of the core's subscriptions is filtered by plugin name; only this plugin's events
  // become subscribed webhooks.
  for (const Subscription& subscription : host.Core().Subscriptions().Snapshot()) {
    if (subscription.pluginName == plugin.Name()) source.subscribedEvents.push_back(subscription.eventName);
  }
  return WriteOpenApiDocument(source);
}

int PrintOpenApi(FILE* out, PluginHost& host, const std::string& name) {
  Expected<const LoadedPlugin*> plugin = ChoosePlugin(host, name);
  if (!plugin) {
    std::fprintf(stderr, messages::kHostFailure, plugin.Error().c_str());
    return 1;
  }
  const std::string document = OpenApiDocumentOf(host, **plugin);
  std::fwrite(document.data(), 1, document.size(), out);
  // The document has no final newline of its own, so one is added here, and the status is 0.
  std::fputc('\n', out);
  return 0;
}

}  // namespace zun::host
