// Loading a plugin module: the library, the entry, the handshake,
// Initialize, Unload.
#include "host/core/plugin_module.h"

#include <cstdio>

#include "boundary/plugin_handshake.h"
#include "host/core/host_log.h"
#include "host/core/host_messages.h"
#include "host/core/module_library.h"

namespace zun::host {

namespace {
// Fallback for Description(): used when the handshake gives no description and again after Unload,
// so Description() always has something to point at.
const ApiDescription kNoDescription{};
}  // namespace

bool ParseCoreVersion(const std::string& text, CoreVersion& version) {
  unsigned major = 0, minor = 0, patch = 0;
  char extra = '\0';
  // sscanf answers how many fields it filled, and the trailing %c adds a fourth only when text
  // follows the third number: "18.0.0" gives 3 and is accepted, "18.0.0-rc" gives 4 and "18.0"
  // gives 2, and both are rejected.
  if (std::sscanf(text.c_str(), "%u.%u.%u%c", &major, &minor, &patch, &extra) != 3) return false;
  version = CoreVersion{major, minor, patch};
  return true;
}

std::string VersionText(uint32_t major, uint32_t minor, uint32_t patch) {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// Cuts at the last slash or backslash, then at the first dot, so "C:\mods\zun-party.v2.dll" keeps
// "zun-party" and yields "load_zun_party".
std::string EntryNameForModule(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return "load_" + name;
}

Expected<std::unique_ptr<LoadedPlugin>> LoadedPlugin::Load(const PluginSpec& spec, const CoreVersion& core) {
  Expected<void*> library = OpenModuleLibrary(spec.path);
  if (!library)
    return Failure{Printf(messages::kCannotOpenModule, spec.path.c_str(), library.Error().c_str())};
  const std::string entryName = spec.entry.empty() ? EntryNameForModule(spec.path) : spec.entry;
  auto entry = reinterpret_cast<LoadZunPartiesFn>(FindModuleEntry(*library, entryName));
  if (entry == nullptr) return Failure{Printf(messages::kNoEntry, spec.path.c_str(), entryName.c_str())};
  // The core's version goes in and the four pointers start null, so a module whose entry writes
  // nothing back is reported as incompatible below.
  PluginHandshake handshake{core.major, core.minor, core.patch, nullptr, nullptr, nullptr, nullptr};
  entry(&handshake);
  if (handshake.plugin == nullptr || handshake.callbacks == nullptr) {
    return Failure{Printf(messages::kIncompatible, spec.path.c_str(),
                          VersionText(core.major, core.minor, core.patch).c_str())};
  }
  std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin());
  plugin->path_ = spec.path;
  // Without a name from the plugin, the entry name minus its first five characters stands in:
  // "load_zun_party_demo" gives "zun_party_demo".
  plugin->name_ = handshake.name != nullptr ? handshake.name : entryName.substr(5);
  plugin->apiVersion_ =
      VersionText(handshake.apiVersionMajor, handshake.apiVersionMinor, handshake.apiVersionPatch);
  plugin->callbacks_ = handshake.callbacks;
  plugin->plugin_ = handshake.plugin;
  plugin->description_ = handshake.apiDescription != nullptr ? handshake.apiDescription : &kNoDescription;
  return plugin;
}

// The plugin's Unload runs even when nobody called Unload(); the library handle is not closed
// here.
LoadedPlugin::~LoadedPlugin() { Unload(); }

bool LoadedPlugin::Initialize(CoreInterface* core) {
  // A plugin with no Initialize callback counts as failing, and any nonzero answer counts as
  // success.
  return callbacks_->Initialize != nullptr && callbacks_->Initialize(plugin_, core) != 0;
}

void LoadedPlugin::Unload() {
  if (unloaded_) return;
  // Set before the callback runs, so a second call, including one made from inside the callback,
  // returns at once.
  unloaded_ = true;
  if (callbacks_->Unload != nullptr) callbacks_->Unload(plugin_);
  // From now on Description() answers the empty description rather than the one the handshake
  // handed over.
  description_ = &kNoDescription;
}

PluginMemoryStats LoadedPlugin::MemoryStats() const {
  PluginMemoryStats stats{};
  // After Unload, or without the callback, every field stays zero.
  if (!unloaded_ && callbacks_->GetMemoryStats != nullptr) callbacks_->GetMemoryStats(plugin_, &stats);
  return stats;
}

}  // namespace zun::host
