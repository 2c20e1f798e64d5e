// The load steps every plugin module runs, and the handshake they fill.
#include "plugin/plugin_module.h"

#include <string>

#include "diagnostics/assertion.h"
#include "diagnostics/format_text.h"
#include "diagnostics/log_groups.h"
#include "diagnostics/log_message.h"
#include "platform/runtime_reserve.h"
#include "plugin/api_export.h"
#include "plugin/framework_types.h"
#include "plugin/plugin_messages.h"

namespace zun {

namespace {

PluginApiVersion CoreVersionOf(const PluginHandshake& handshake) {
  return PluginApiVersion{
      handshake.apiVersionMajor, handshake.apiVersionMinor, handshake.apiVersionPatch, {}, {}};
}

void ClearOutFields(PluginHandshake& handshake) {
  handshake.callbacks = nullptr;
  handshake.plugin = nullptr;
  handshake.name = nullptr;
  handshake.apiDescription = nullptr;
}

// An incompatible core gets a report and a handshake with null out-fields;
// the plugin object is freed and the host process keeps running.
void RefuseCore(BackendPlugin* plugin, const char* shortName, const PluginApiVersion& ours,
                const PluginApiVersion& core, PluginHandshake& handshake) {
  ReportAssertion(messages::kIncompatibleCoreAssertion, nullptr, nullptr, 0, nullptr);
  const std::string message = FormatText(messages::kIncompatibleCore, shortName, ours, core);
  LogMessage(LogLevel::Error, log_groups::DBG, messages::kPluginManagerLine, message.c_str());
  FrameworkDelete(plugin);
  ClearOutFields(handshake);
}

void WriteHandshake(const BackendPlugin& plugin, const PluginApiVersion& ours, PluginHandshake& handshake) {
  handshake.apiVersionMajor = ours.major;
  handshake.apiVersionMinor = ours.minor;
  handshake.apiVersionPatch = ours.patch;
  handshake.callbacks = plugin.Callbacks();
  handshake.plugin = const_cast<BackendPlugin*>(&plugin);
  handshake.name = plugin.Identity().shortName.c_str();
  handshake.apiDescription = plugin.Description();
}

}  // namespace

void LoadPlugin(PluginHandshake& handshake, const PluginModule& module) {
  // A module loaded and unloaded again and again (a core reloading it) must
  // leave nothing of itself behind.
  platform::ReleaseRuntimeReserveAtUnload();
  const char* shortName = module.shortName == nullptr ? "" : module.shortName;
  BackendPlugin* plugin = module.create != nullptr ? module.create() : FrameworkNew<BackendPlugin>();
  if (plugin == nullptr) {
    ClearOutFields(handshake);
    return;
  }
  const PluginApiVersion ours = FrameworkPluginApiVersion();
  const PluginApiVersion core = CoreVersionOf(handshake);
  if (!IsCompatible(ours, core)) {
    RefuseCore(plugin, shortName, ours, core, handshake);
    return;
  }
  plugin->SetCoreVersion(core);
  plugin->SetIdentity(MakePluginIdentity(shortName, kBackendPluginType));
  // The framework's own types and events come first, then the plugin's API;
  // the description is built last, from everything registered.
  RegisterFrameworkTypes(plugin->Context());
  if (module.registerApi != nullptr) module.registerApi(*plugin);
  plugin->RegisterApi();
  plugin->SetDescription(ExportApi(plugin->Context()));
  WriteHandshake(*plugin, ours, handshake);
}

}  // namespace zun
