// Built plugin modules opened with dlopen, entered, unloaded and closed with
// dlclose, again and again: each life must give back every heap block the
// module took, including those its static destructors free when it is
// unmapped. A block left behind also fails the run under LeakSanitizer.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <string>

#include "binding/binding_property.h"
#include "boundary/api_description.h"
#include "boundary/incoming_request.h"
#include "boundary/plugin_callbacks.h"
#include "boundary/plugin_handshake.h"
#include "boundary/response_record.h"
#include "plugin/framework_types.h"
#include "tests/support/core_thread.h"
#include "tests/support/test_core.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_do_recoverable_leak_check();
#endif

namespace zun {
namespace {

using testing_core::CoreThread;
using testing_core::OwnedFlat;
using testing_core::ServiceProxyValue;
using testing_core::TestCore;

// Blocks that lives of a module left behind, checked after them. Under the
// address sanitizer LeakSanitizer looks for blocks nothing points to any more
// (once the module is unmapped, its statics no longer hold anything); its own
// heap accounting grows with every static destructor registered, so the heap
// is weighed only without it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kWeighsHeap = false;
#else
constexpr bool kWeighsHeap = true;
#endif

class LeftBehind {
 public:
  LeftBehind() : before_(HeapBytesInUse()) {}

  // Heap bytes in use now beyond the count at construction; 0 where the heap
  // is not weighed.
  [[nodiscard]] size_t HeapBytesLeft() const {
    const size_t after = HeapBytesInUse();
    return after > before_ ? after - before_ : 0;
  }

  void ExpectNoUnreachableBlocks(const char* lives) const {
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << lives << " left unreachable blocks (listed above)";
#else
    (void)lives;
#endif
  }

 private:
  static size_t HeapBytesInUse() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
  }

  size_t before_;
};

// How far a life goes before the module is closed again.
enum class Life {
  OpenOnly,         // dlopen and dlclose, the entry never called
  RefusedCore,      // a core of another major version: the module refuses it
  HandshakeUnload,  // handshake, then Unload
  Serve,            // Initialize, an event from the core's thread, requests, Unload
};

struct LifeCase {
  const char* name;
  const char* module;
  const char* entry;
  Life life;
};

const ApiFunction* FunctionNamed(const ApiDescription* description, const char* name) {
  if (description == nullptr) return nullptr;
  for (const ApiFunction* function = description->functions; function != nullptr; function = function->next) {
    if (std::strcmp(function->name, name) == 0) return function;
  }
  return nullptr;
}

// GET through a described function, as the core sends it; the response is
// released with the operation stored in it.
void CallGet(const ApiFunction& function, const char* path) {
  IncomingRequest request{};
  request.method = 2;  // GET
  request.path = path;
  request.endpointBinding = function.userData;
  request.contentType = "";
  ResponseRecord response{};
  function.handleRequest(&response, &request);
  const uint8_t failed = response.errorFlag;
  EXPECT_EQ(failed, 0) << path;
  const auto release = response.release;
  ASSERT_NE(release, nullptr);
  release(&response);
}

void Serve(const PluginCallbacks& callbacks, void* plugin, const ApiDescription* description, TestCore& core,
           CoreThread& coreThread) {
  ASSERT_EQ(callbacks.Initialize(plugin, core.Interface()), 1);
  // The spare value heaps are kept per thread: one on a thread that outlives
  // the module, one on this thread.
  const auto deliver = [&core] {
    OwnedFlat payload(ServiceProxyValue("uuid-1", "service", "method", "{\"a\":[1,2,3]}"));
    EXPECT_TRUE(core.Deliver(framework_names::kOnServiceProxyUuidEvent, payload.Get()));
  };
  coreThread.Post(deliver);
  deliver();
  if (const ApiFunction* getParty = FunctionNamed(description, "GetParty"); getParty != nullptr) {
    CallGet(*getParty, "/test/v1/parties/p-7");
    coreThread.Post([getParty] { CallGet(*getParty, "/test/v1/parties/p-8"); });
  }
}

void LiveOnce(const LifeCase& row, CoreThread& coreThread) {
  void* library = dlopen(row.module, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  if (row.life != Life::OpenOnly) {
    auto load = reinterpret_cast<LoadZunPartiesFn>(dlsym(library, row.entry));
    ASSERT_NE(load, nullptr);
    const uint32_t major = row.life == Life::RefusedCore ? 19 : 18;
    PluginHandshake handshake{major, 0, 0, nullptr, nullptr, nullptr, nullptr};
    load(&handshake);
    const PluginCallbacks* callbacks = handshake.callbacks;
    void* plugin = handshake.plugin;
    const ApiDescription* description = handshake.apiDescription;
    if (row.life == Life::RefusedCore) {
      EXPECT_EQ(plugin, nullptr);
    } else {
      ASSERT_NE(plugin, nullptr);
      TestCore core;  // outlives the plugin: Unload leaves its events
      if (row.life == Life::Serve) Serve(*callbacks, plugin, description, core, coreThread);
      callbacks->Unload(plugin);
    }
  }
  EXPECT_EQ(dlclose(library), 0) << dlerror();
  EXPECT_EQ(dlopen(row.module, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stays mapped";
}

TEST(ModuleUnloadTest, LoadAndCloseCyclesGiveBackEveryHeapBlock) {
  const LifeCase rows[] = {
      {"framework module, opened only", ZUN_PLUGIN_MODULE, "load_zun_parties", Life::OpenOnly},
      {"framework module, refused core", ZUN_PLUGIN_MODULE, "load_zun_parties", Life::RefusedCore},
      {"framework module, handshake", ZUN_PLUGIN_MODULE, "load_zun_parties", Life::HandshakeUnload},
      {"framework module, serving", ZUN_PLUGIN_MODULE, "load_zun_parties", Life::Serve},
      {"test plugin, serving", ZUN_TEST_PLUGIN_MODULE, "load_zun_test_plugin", Life::Serve},
  };
  CoreThread coreThread;
  // The C library keeps up to seven freed blocks of each size per thread and
  // counts them in use: the heap is weighed once that cache is full. Which
  // sizes it keeps still shifts once in a while (a block of 32 bytes, once
  // in fifteen lives), so a window of lives that leaves nothing is enough,
  // where a block lost by every life shows in every window.
  constexpr int kSettlingLives = kWeighsHeap ? 8 : 1;
  constexpr int kWindows = kWeighsHeap ? 3 : 1;
  constexpr int kCycles = 5;
  for (const LifeCase& row : rows) {
    SCOPED_TRACE(row.name);
    // A handle another test left open keeps the module mapped through every
    // life: say so once rather than after each close.
    void* held = dlopen(row.module, RTLD_NOW | RTLD_NOLOAD);
    if (held != nullptr) dlclose(held);
    ASSERT_EQ(held, nullptr) << row.module
                             << " is already open in this process: an earlier test kept a handle";
    for (int i = 0; i < kSettlingLives; ++i) LiveOnce(row, coreThread);
    size_t left = 0;
    for (int window = 0; window < kWindows; ++window) {
      const LeftBehind check;
      for (int i = 0; i < kCycles; ++i) LiveOnce(row, coreThread);
      check.ExpectNoUnreachableBlocks(row.name);
      left = check.HeapBytesLeft();
      if (left == 0) break;
    }
    EXPECT_EQ(left, 0U) << row.name << " left heap bytes in each of " << kWindows << " windows of " << kCycles
                        << " lives, " << left << " in the last";
  }
}

}  // namespace
}  // namespace zun
