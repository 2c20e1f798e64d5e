// A plugin module loaded and entered the way the core does it: dlopen, its
// one export, the handshake; unloaded through its callback table and closed
// at the end, so that no handle outlives the test and a later test can watch
// the module leave memory.
#pragma once

#include <dlfcn.h>

#include <string>

#include "boundary/api_description.h"
#include "boundary/plugin_callbacks.h"
#include "boundary/plugin_handshake.h"

namespace zun {

class LoadedPlugin {
 public:
  LoadedPlugin(const char* path, const char* entry) : library_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (library_ == nullptr) return;
    auto load = reinterpret_cast<LoadZunPartiesFn>(dlsym(library_, entry));
    if (load == nullptr) return;
    handshake_ = PluginHandshake{18, 0, 0, nullptr, nullptr, nullptr, nullptr};
    load(&handshake_);
  }
  ~LoadedPlugin() {
    const PluginCallbacks* callbacks = handshake_.callbacks;
    if (callbacks != nullptr) callbacks->Unload(handshake_.plugin);
    if (library_ != nullptr) dlclose(library_);
  }
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  [[nodiscard]] const ApiDescription* Description() const { return handshake_.apiDescription; }
  [[nodiscard]] std::string Name() const { return handshake_.name == nullptr ? "" : handshake_.name; }

 private:
  void* library_;
  PluginHandshake handshake_{};
};

}  // namespace zun
