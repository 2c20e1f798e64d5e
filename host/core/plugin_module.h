// One plugin module loaded the way the core loads it: dlopen, the load entry,
// the handshake, Initialize with the host's core interface, and Unload. The
// module stays mapped until the process ends, as the core keeps it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "boundary/api_description.h"
#include "boundary/plugin_callbacks.h"
#include "host/core/expected.h"

namespace zun {
struct CoreInterface;
}

namespace zun::host {

struct CoreVersion {
  uint32_t major = 18;
  uint32_t minor = 0;
  uint32_t patch = 0;
};

[[nodiscard]] bool ParseCoreVersion(const std::string& text, CoreVersion& version);
[[nodiscard]] std::string VersionText(uint32_t major, uint32_t minor, uint32_t patch);

// "load_" and the module file's name without folders and extension, every
// "-" becoming "_": build/lib/zun-party-demo.so gives load_zun_party_demo.
[[nodiscard]] std::string EntryNameForModule(const std::string& path);

struct PluginSpec {
  std::string path;
  std::string entry;  // empty: EntryNameForModule(path)
};

class LoadedPlugin {
 public:
  // Opens the module and performs the handshake; fails when the module
  // cannot be opened, has no entry, or refuses the core's version.
  [[nodiscard]] static Expected<std::unique_ptr<LoadedPlugin>> Load(const PluginSpec& spec,
                                                                    const CoreVersion& core);
  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  // Hands the plugin its core interface (which must outlive Unload); the
  // plugin's own answer.
  [[nodiscard]] bool Initialize(CoreInterface* core);
  // Calls Unload once; later calls do nothing.
  void Unload();
  [[nodiscard]] bool Unloaded() const { return unloaded_; }

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] const std::string& Path() const { return path_; }
  [[nodiscard]] std::string ApiVersion() const { return apiVersion_; }
  [[nodiscard]] const ApiDescription& Description() const { return *description_; }
  [[nodiscard]] PluginMemoryStats MemoryStats() const;
  // Held while a function that is not thread-safe runs.
  [[nodiscard]] std::recursive_mutex& SerialLock() { return serialLock_; }

 private:
  LoadedPlugin() = default;

  std::string path_;
  std::string name_;
  std::string apiVersion_;
  const PluginCallbacks* callbacks_ = nullptr;
  void* plugin_ = nullptr;
  const ApiDescription* description_ = nullptr;
  bool unloaded_ = false;
  std::recursive_mutex serialLock_;
};

}  // namespace zun::host
