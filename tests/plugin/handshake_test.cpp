// The load handshake through the built module, loaded the way the core loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "boundary/plugin_callbacks.h"
#include "plugin/load_entry.h"

namespace zun {
namespace {

// Opens the built module and resolves load_zun_parties; Loaded reports false if either step
// failed, and Load must not be called then.
class LoadedModule {
 public:
  // RTLD_NOW resolves every symbol at open, so an unresolved one fails here; RTLD_LOCAL keeps the
  // module's symbols from resolving lookups for libraries loaded later.
  LoadedModule() : library_(dlopen(ZUN_PLUGIN_MODULE, RTLD_NOW | RTLD_LOCAL)) {
    if (library_ != nullptr) load_ = reinterpret_cast<LoadZunPartiesFn>(dlsym(library_, "load_zun_parties"));
  }
  // Closed again, so that no handle outlives the test: a later test watches
  // the module leave memory once its last handle is closed.
  ~LoadedModule() {
    if (library_ != nullptr) dlclose(library_);
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  [[nodiscard]] bool Loaded() const { return load_ != nullptr; }
  void Load(PluginHandshake& handshake) const { load_(&handshake); }

 private:
  void* library_;
  LoadZunPartiesFn load_ = nullptr;
};

// The out-fields, copied out of the packed record (on 64-bit its pointers are
// not naturally aligned, so assertions must not bind references to them).
struct OutFields {
  uint32_t major, minor, patch;
  const PluginCallbacks* callbacks;
  void* plugin;
  const char* name;
  const ApiDescription* apiDescription;
};

// Called after each load; the returned copy is what the assertions inspect.
OutFields Read(const PluginHandshake& handshake) {
  return OutFields{handshake.apiVersionMajor, handshake.apiVersionMinor, handshake.apiVersionPatch,
                   handshake.callbacks,       handshake.plugin,          handshake.name,
                   handshake.apiDescription};
}

// The core's side of the handshake: only the version is set, and the four out-fields start null.
PluginHandshake CoreHandshake(uint32_t major, uint32_t minor, uint32_t patch) {
  return PluginHandshake{major, minor, patch, nullptr, nullptr, nullptr, nullptr};
}

// Runs `body` in a child process and returns what it wrote to standard error.
template <typename Body>
std::string StandardErrorOfChild(Body body) {
  // Standard error is redirected only in the child, so the report never reaches this process's own
  // log.
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    dup2(pipe_ends[1], 2);
    body();
    // _exit skips the static destructors and exit handlers that the child inherited as a copy of
    // the test process.
    _exit(0);
  }
  // The parent's write end must be closed, or read never sees end-of-file and the loop waits
  // forever.
  close(pipe_ends[1]);
  std::string output;
  char buffer[512];
  ssize_t count;
  while ((count = read(pipe_ends[0], buffer, sizeof(buffer))) > 0)
    output.append(buffer, static_cast<size_t>(count));
  close(pipe_ends[0]);
  int status = 0;
  // Reaps the child; its exit status is not checked, only its output.
  waitpid(child, &status, 0);
  return output;
}

TEST(HandshakeTest, ModuleExportsTheEntry) {
  const LoadedModule module;
  ASSERT_TRUE(module.Loaded()) << dlerror();
}

// Cores 18.0.0, 18.3.0 and 18.0.7 are all accepted, and the plugin answers 18.0.0 each time, its
// own version rather than the core's; each plugin is unloaded before the next load.
TEST(HandshakeTest, CompatibleCoreReceivesEverything) {
  const LoadedModule module;
  ASSERT_TRUE(module.Loaded());
  for (const PluginHandshake& core :
       {CoreHandshake(18, 0, 0), CoreHandshake(18, 3, 0), CoreHandshake(18, 0, 7)}) {
    SCOPED_TRACE(std::to_string(core.apiVersionMinor) + "." + std::to_string(core.apiVersionPatch));
    PluginHandshake handshake = core;
    module.Load(handshake);
    const OutFields out = Read(handshake);
    EXPECT_EQ(out.major, 18u);
    EXPECT_EQ(out.minor, 0u);
    EXPECT_EQ(out.patch, 0u);
    ASSERT_NE(out.plugin, nullptr);
    ASSERT_NE(out.callbacks, nullptr);
    ASSERT_NE(out.name, nullptr);
    EXPECT_STREQ(out.name, "zun-parties");
    EXPECT_NE(out.apiDescription, nullptr);
    ASSERT_NE(out.callbacks->Unload, nullptr);
    out.callbacks->Unload(out.plugin);
  }
}

TEST(HandshakeTest, MemoryStatsCarryCountersAndTwoZeroWords) {
  const LoadedModule module;
  ASSERT_TRUE(module.Loaded());
  PluginHandshake handshake = CoreHandshake(18, 0, 0);
  module.Load(handshake);
  const OutFields out = Read(handshake);
  ASSERT_NE(out.plugin, nullptr);
  PluginMemoryStats stats;
  // 0xDEADBEEF in every word exposes any word the callback leaves unwritten; words 12 and 13 must
  // be overwritten with zero.
  for (uint32_t& word : stats.words) word = 0xDEADBEEF;
  out.callbacks->GetMemoryStats(out.plugin, &stats);
  EXPECT_EQ(stats.words[12], 0u);
  EXPECT_EQ(stats.words[13], 0u);
  EXPECT_GE(stats.words[6], 1u) << "the plugin object itself was counted";  // allocations, low word
  EXPECT_GT(stats.words[4], 0u) << "bytes allocated, low word";
  EXPECT_GE(stats.words[0], 1u) << "peak live bytes, low word";
  out.callbacks->Unload(out.plugin);
}

// Majors 19 and 17 both differ from the plugin's 18, so the load refuses and leaves every
// out-field null.
TEST(HandshakeTest, IncompatibleCoreGetsNullOutFieldsAndAReport) {
  const LoadedModule module;
  ASSERT_TRUE(module.Loaded());
  for (const PluginHandshake& core : {CoreHandshake(19, 0, 0), CoreHandshake(17, 9, 9)}) {
    PluginHandshake handshake = core;
    handshake.plugin = &handshake;  // a stale value the load must clear
    module.Load(handshake);
    const OutFields out = Read(handshake);
    EXPECT_EQ(out.plugin, nullptr);
    EXPECT_EQ(out.callbacks, nullptr);
    EXPECT_EQ(out.name, nullptr);
    EXPECT_EQ(out.apiDescription, nullptr);
    EXPECT_EQ(out.major, core.apiVersionMajor) << "the core's version stays as it was";
  }
}

// Runs in a child so the report can be captured from file descriptor 2; the output must hold the
// assertion line and the plugin manager line that names both API versions.
TEST(HandshakeTest, IncompatibleCoreReportIsLoggedToStandardError) {
  const std::string output = StandardErrorOfChild([] {
    const LoadedModule module;
    PluginHandshake handshake = CoreHandshake(19, 0, 0);
    if (module.Loaded()) module.Load(handshake);
  });
  EXPECT_NE(output.find(":  ERROR| Assertion failed!\n\nExpression: ALE-EECF0606\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("            Plugin Manager| zun-parties which supports plugin API 18.0.0 is not "
                        "compatible with core's plugin API 19.0.0\n"),
            std::string::npos)
      << output;
}

// Calls the entry of the framework linked into this test program directly: a null handshake must
// return with nothing allocated, and a later load still hands out a plugin.
TEST(HandshakeTest, NullHandshakeLeavesNothingBehind) {
  PluginHandshake handshake = CoreHandshake(18, 0, 0);
  load_zun_parties(nullptr);
  load_zun_parties(&handshake);  // the framework linked into this test program
  const OutFields out = Read(handshake);
  ASSERT_NE(out.plugin, nullptr);
  out.callbacks->Unload(out.plugin);  // the address sanitizer reports any leak
}

}  // namespace
}  // namespace zun
