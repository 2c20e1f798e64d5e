// A plugin module loaded and entered the way the core does it: dlopen, its
// one export, the handshake; unloaded through its callback table at the end
// (the library itself stays mapped).
#pragma once

#include <dlfcn.h>

#include <string>

#include "boundary/api_description.h"
#include "boundary/plugin_callbacks.h"
#include "boundary/plugin_handshake.h"

namespace zun {

class LoadedPlugin {
 public:
  LoadedPlugin(const char* path, const char* entry) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    auto load = reinterpret_cast<LoadZunPartiesFn>(dlsym(library, entry));
    if (load == nullptr) return;
    handshake_ = PluginHandshake{18, 0, 0, nullptr, nullptr, nullptr, nullptr};
    load(&handshake_);
  }
  ~LoadedPlugin() {
    const PluginCallbacks* callbacks = handshake_.callbacks;
    if (callbacks != nullptr) callbacks->Unload(handshake_.plugin);
  }
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  [[nodiscard]] const ApiDescription* Description() const { return handshake_.apiDescription; }
  [[nodiscard]] std::string Name() const { return handshake_.name == nullptr ? "" : handshake_.name; }

 private:
  PluginHandshake handshake_{};
};

}  // namespace zun
