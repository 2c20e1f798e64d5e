// Loads the plugin module like the core does, performs the handshake and
// prints what came back. Usage: zun-loader [MODULE] [MAJOR.MINOR.PATCH] [ENTRY]
// The entry defaults to load_zun_parties; a plugin module of another name
// exports load_<its short name>.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "boundary/api_description.h"
#include "boundary/plugin_callbacks.h"
#include "boundary/plugin_handshake.h"

namespace {

// Plugin API version this loader claims for the core; 18.0.0 unless the second argument gives
// another.
struct CoreVersion {
  unsigned major = 18;
  unsigned minor = 0;
  unsigned patch = 0;
};

// Succeeds only when all three numbers parse, so "18.1" is a usage error; text after the patch
// number is ignored, e.g. "18.0.0-x" passes.
bool ParseVersion(const char* text, CoreVersion& version) {
  return std::sscanf(text, "%u.%u.%u", &version.major, &version.minor, &version.patch) == 3;
}

// Looks in ../lib relative to the program's folder, e.g. "bin/zun-loader" gives
// "bin/../lib/zun-parties.so"; when argv[0] has no slash the current directory is used.
std::string DefaultModulePath(const char* self) {
  std::string path(self);
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  return dir + "/../lib/zun-parties.so";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string module = argc > 1 ? argv[1] : DefaultModulePath(argv[0]);
  CoreVersion core;
  if (argc > 2 && !ParseVersion(argv[2], core)) {
    std::fprintf(stderr, "usage: zun-loader [MODULE] [MAJOR.MINOR.PATCH] [ENTRY]\n");
    return 2;
  }
  // RTLD_NOW resolves every undefined symbol at load time, so a module with a missing dependency
  // fails here rather than at its first call; RTLD_LOCAL keeps its symbols out of lookups by
  // modules loaded later.
  void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", module.c_str(), dlerror());
    return 1;
  }
  const char* entry = argc > 3 ? argv[3] : "load_zun_parties";
  auto load = reinterpret_cast<LoadZunPartiesFn>(dlsym(library, entry));
  if (load == nullptr) {
    std::fprintf(stderr, "%s exports no %s\n", module.c_str(), entry);
    return 1;
  }
  // The core fills in only its version; the four remaining fields start null for the entry point
  // to fill, and a plugin still null afterwards means a refusal.
  zun::PluginHandshake handshake{core.major, core.minor, core.patch, nullptr, nullptr, nullptr, nullptr};
  load(&handshake);
  std::printf("core plugin API %u.%u.%u\n", core.major, core.minor, core.patch);
  // Exit codes: 2 for usage, 1 when the module or entry cannot be found, 3 for a refused
  // handshake, 0 on success.
  if (handshake.plugin == nullptr) {
    std::printf("handshake refused: the plugin is not compatible with this core\n");
    return 3;
  }
  std::printf("plugin '%s' speaks plugin API %u.%u.%u\n", handshake.name, handshake.apiVersionMajor,
              handshake.apiVersionMinor, handshake.apiVersionPatch);
  std::printf("callbacks %s, API description %s\n", handshake.callbacks ? "present" : "missing",
              handshake.apiDescription ? "present" : "missing");
  if (const zun::ApiDescription* api = handshake.apiDescription; api != nullptr) {
    // The counts are copied into uint32_t locals so each printf argument matches %u.
    const uint32_t functions = api->functionCount, types = api->typeCount, events = api->eventCount;
    std::printf("API: %u functions, %u types, %u events\n", functions, types, events);
  }
  zun::PluginMemoryStats stats{};
  handshake.callbacks->GetMemoryStats(handshake.plugin, &stats);
  std::printf("allocations so far %u, live bytes at peak %u\n", stats.words[6], stats.words[0]);
  // GetMemoryStats is read just before Unload, using the same plugin pointer the handshake
  // returned.
  handshake.callbacks->Unload(handshake.plugin);
  std::printf("unloaded\n");
  // The module stays mapped until exit, as the core keeps it.
  return 0;
}
