// What makes a plugin module: its short name, the hook that registers its own
// API, and the plugin object it creates. A module built on the framework has
// one export, load_<short name with '-' as '_'>, that hands its handshake and
// its PluginModule to LoadPluginModule:
//
//   void RegisterPartyApi(zun::BackendPlugin& plugin);   // registers functions
//
//   extern "C" ZUN_EXPORT void ZUN_CALL load_zun_parties(zun::PluginHandshake* handshake) {
//     zun::LoadPluginModule(handshake, {.shortName = "zun-parties", .registerApi = RegisterPartyApi});
//   }
#pragma once

#include <concepts>

#include "boundary/plugin_handshake.h"
#include "diagnostics/framework_allocator.h"
#include "plugin/backend_plugin.h"

namespace zun {

struct PluginModule {
  // The plugin's short name, as the handshake carries it ("zun-parties").
  const char* shortName = "";
  // Registers the plugin's own functions, types and events after the
  // framework's own and before the API description is built; may be null.
  void (*registerApi)(BackendPlugin& plugin) = nullptr;
  // Creates the plugin object in framework memory; null creates a
  // BackendPlugin. CreatePlugin<YourPlugin> fits a class of your own whose
  // RegisterApi override registers the API.
  BackendPlugin* (*create)() = nullptr;
};

template <std::derived_from<BackendPlugin> Plugin>
BackendPlugin* CreatePlugin() {
  return FrameworkNew<Plugin>();
}

// Runs the load steps for `module` and fills the handshake: checks the core's
// plugin API version, forms the names, registers the framework's types and
// events, the plugin's own API (the hook, then RegisterApi), builds the API
// description. An incompatible core gets a report and null out-fields.
void LoadPlugin(PluginHandshake& handshake, const PluginModule& module);

// The same for an entry function's argument, which may be null.
inline void LoadPluginModule(PluginHandshake* handshake, const PluginModule& module) {
  if (handshake != nullptr) LoadPlugin(*handshake, module);
}

}  // namespace zun
