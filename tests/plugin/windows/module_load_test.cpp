// zun-parties.dll loaded the way the core loads it on Windows: LoadLibraryW,
// GetProcAddress of the one export, the handshake, Initialize with a core,
// the memory statistics, Unload and FreeLibrary, and many such cycles with a
// thread of the core that outlives every one of them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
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

namespace zun {
namespace {

using framework_names::kOnServiceProxyAsyncEvent;
using framework_names::kOnServiceProxyMethodEvent;
using framework_names::kOnServiceProxyUuidEvent;
using testing_core::CallKind;
using testing_core::CoreThread;
using testing_core::OwnedFlat;
using testing_core::ServiceProxyValue;
using testing_core::TestCore;

std::wstring BesideThisProgram(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

class PluginDll {
 public:
  explicit PluginDll(const wchar_t* name = L"zun-parties.dll", const char* entry = "load_zun_parties")
      : module_(LoadLibraryW(BesideThisProgram(name).c_str())) {
    if (module_ != nullptr) {
      load_ = reinterpret_cast<LoadZunPartiesFn>(reinterpret_cast<void*>(GetProcAddress(module_, entry)));
    }
  }
  ~PluginDll() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  PluginDll(const PluginDll&) = delete;
  PluginDll& operator=(const PluginDll&) = delete;

  [[nodiscard]] bool Loaded() const { return load_ != nullptr; }
  [[nodiscard]] HMODULE Module() const { return module_; }
  void Load(PluginHandshake& handshake) const { load_(&handshake); }

 private:
  HMODULE module_;
  LoadZunPartiesFn load_ = nullptr;
};

// The out-fields, copied out of the packed record.
struct OutFields {
  uint32_t major, minor, patch;
  const PluginCallbacks* callbacks;
  void* plugin;
  const char* name;
  const ApiDescription* apiDescription;
};

OutFields Handshake(const PluginDll& dll, uint32_t major, uint32_t minor, uint32_t patch) {
  PluginHandshake handshake{major, minor, patch, nullptr, nullptr, nullptr, nullptr};
  dll.Load(handshake);
  return OutFields{handshake.apiVersionMajor, handshake.apiVersionMinor, handshake.apiVersionPatch,
                   handshake.callbacks,       handshake.plugin,          handshake.name,
                   handshake.apiDescription};
}

TEST(WindowsModuleTest, ExportsTheEntryAndUnloadsCleanly) {
  const PluginDll dll;
  ASSERT_TRUE(dll.Loaded()) << "LoadLibraryW or GetProcAddress failed: " << GetLastError();
  EXPECT_NE(dll.Module(), GetModuleHandleW(nullptr));
}

TEST(WindowsModuleTest, HandshakeInitializeStatisticsAndUnloadThroughTheDll) {
  const PluginDll dll;
  ASSERT_TRUE(dll.Loaded());
  const OutFields out = Handshake(dll, 18, 0, 0);
  ASSERT_NE(out.plugin, nullptr);
  ASSERT_NE(out.callbacks, nullptr);
  EXPECT_EQ(out.major, 18u);
  EXPECT_STREQ(out.name, "zun-parties");
  EXPECT_NE(out.apiDescription, nullptr);

  TestCore core;
  EXPECT_EQ(out.callbacks->Initialize(out.plugin, core.Interface()), 1);
  for (const char* event :
       {kOnServiceProxyUuidEvent, kOnServiceProxyMethodEvent, kOnServiceProxyAsyncEvent}) {
    EXPECT_TRUE(core.IsSubscribed(event)) << event;
  }
  PluginMemoryStats stats;
  for (uint32_t& word : stats.words) word = 0xDEADBEEF;
  out.callbacks->GetMemoryStats(out.plugin, &stats);
  EXPECT_GE(stats.words[6], 1u) << "allocations, low word";
  EXPECT_GT(stats.words[4], 0u) << "bytes allocated, low word";
  EXPECT_EQ(stats.words[12], 0u);
  EXPECT_EQ(stats.words[13], 0u);

  out.callbacks->Unload(out.plugin);
  EXPECT_EQ(core.Calls(CallKind::UnsubscribeEvent).size(), 3u) << "Unload leaves the core's events";
}

TEST(WindowsModuleTest, IncompatibleCoreGetsNullOutFields) {
  const PluginDll dll;
  ASSERT_TRUE(dll.Loaded());
  for (const uint32_t major : {17u, 19u}) {
    const OutFields out = Handshake(dll, major, 0, 0);
    EXPECT_EQ(out.plugin, nullptr);
    EXPECT_EQ(out.callbacks, nullptr);
    EXPECT_EQ(out.name, nullptr);
    EXPECT_EQ(out.major, major);
  }
}

// The description's entry for `name`, walked as the core walks it.
const ApiFunction* FunctionNamed(const ApiDescription& description, const std::string& name) {
  for (const ApiFunction* function = description.functions; function != nullptr; function = function->next) {
    if (name == function->name) return function;
  }
  return nullptr;
}

// A request through the DLL's request entry, as the core sends it: the
// routed function's entry, its endpoint binding, a zeroed response record
// that the plugin fills and the core releases with the operation stored in it.
TEST(WindowsModuleTest, RequestThroughTheDescribedEntryOfAPluginDll) {
  const PluginDll dll(L"zun-test-plugin.dll", "load_zun_test_plugin");
  ASSERT_TRUE(dll.Loaded());
  const OutFields out = Handshake(dll, 18, 0, 0);
  ASSERT_NE(out.apiDescription, nullptr);
  const ApiFunction* getParty = FunctionNamed(*out.apiDescription, "GetParty");
  ASSERT_NE(getParty, nullptr);
  const HandleRequestFn handleRequest = getParty->handleRequest;
  ASSERT_NE(handleRequest, nullptr);

  IncomingRequest request{};
  request.method = 2;  // GET
  request.path = "/test/v1/parties/p-7";
  request.endpointBinding = getParty->userData;
  request.contentType = "";
  ResponseRecord response{};
  handleRequest(&response, &request);
  const uint8_t failed = response.errorFlag;
  EXPECT_EQ(failed, 0) << (response.errorText != nullptr ? response.errorText : "");
  const testing_core::RecordedFlat result = testing_core::RecordFlat(response.result);
  EXPECT_EQ(result.kind, FlatKind::Structure);
  ASSERT_FALSE(result.names.empty());
  bool foundId = false;
  for (size_t i = 0; i < result.names.size(); ++i) {
    if (result.names[i] != "id") continue;
    foundId = true;
    EXPECT_EQ(result.children[i].text, "p-7");
  }
  EXPECT_TRUE(foundId);
  const auto release = response.release;
  ASSERT_NE(release, nullptr);
  release(&response);
  out.callbacks->Unload(out.plugin);
}

// Committed private memory of the process, page by page from the system's
// own view of the address space.
size_t CommittedPrivateBytes() {
  size_t total = 0;
  MEMORY_BASIC_INFORMATION info{};
  for (const char* address = nullptr; VirtualQuery(address, &info, sizeof(info)) == sizeof(info);
       address = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
  }
  return total;
}

// Committed memory that the process's heaps hold free. A heap grows by large
// steps, so committed memory alone would count a whole step against the cycle
// that happened to need it.
size_t FreeHeapBytes() {
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  size_t total = 0;
  for (DWORD i = 0; i < count && i < 64; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    constexpr WORD kNotFree = PROCESS_HEAP_ENTRY_BUSY | PROCESS_HEAP_REGION | PROCESS_HEAP_UNCOMMITTED_RANGE;
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & kNotFree) == 0) total += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return total;
}

// Committed private memory in use: what a load and unload cycle may leave.
size_t MemoryInUse() {
  const size_t freeInHeaps = FreeHeapBytes();
  const size_t committed = CommittedPrivateBytes();
  return committed > freeInHeaps ? committed - freeInHeaps : 0;
}

// One whole life of the plugin: events from the core's thread build value
// trees inside the DLL on that thread, so the DLL keeps per-thread resources
// there when it unloads.
void OneLife(CoreThread& coreThread) {
  const PluginDll dll;
  ASSERT_TRUE(dll.Loaded());
  const OutFields out = Handshake(dll, 18, 0, 0);
  ASSERT_NE(out.plugin, nullptr);
  TestCore core;
  ASSERT_EQ(out.callbacks->Initialize(out.plugin, core.Interface()), 1);
  coreThread.Post([&core] {
    OwnedFlat payload(ServiceProxyValue("uuid-1", "service", "method", "{\"a\":[1,2,3]}"));
    EXPECT_TRUE(core.Deliver(kOnServiceProxyUuidEvent, payload.Get()));
  });
  out.callbacks->Unload(out.plugin);
}

// Committed private memory that `cycles` runs of `life` leave behind, after a
// few runs that let the process and the runtime settle.
template <typename Life>
size_t GrowthOver(int cycles, Life life) {
  for (int i = 0; i < 10; ++i) life();
  const size_t before = MemoryInUse();
  for (int i = 0; i < cycles; ++i) life();
  const size_t after = MemoryInUse();
  return after > before ? after - before : 0;
}

// Loading and freeing a DLL costs the process a little under Wine, so the
// plugin is measured against a DLL that holds nothing and frees its runtime's
// exception reserve as the plugin does: what it leaves beyond that is its own.
TEST(WindowsModuleTest, LoadUnloadCyclesLeaveNoMemoryBehind) {
  CoreThread coreThread;
  constexpr int kCycles = 100;
  const size_t reference = GrowthOver(kCycles, [] {
    const PluginDll dll(L"zun_reference_module.dll");
    ASSERT_TRUE(dll.Loaded());
  });
  const size_t plugin = GrowthOver(kCycles, [&coreThread] { OneLife(coreThread); });
  const size_t own = plugin > reference ? plugin - reference : 0;
  // Each flavour leaves nothing measurable beyond the reference DLL. Static
  // state never freed (the page pool, the region cache, the published
  // allocation hooks, the runtime's exception reserve: 73 KB), a lock whose
  // system record outlives the DLL, or a thread library record per thread
  // (the runtime's thread-local state, its static-initialisation guards)
  // would each pass this bound.
  constexpr size_t kBoundPerCycle = 256;
  std::printf("the plugin left %zu bytes per cycle beyond the reference DLL\n", own / kCycles);
  EXPECT_LE(own / kCycles, kBoundPerCycle)
      << "the plugin left " << own << " bytes beyond the reference DLL's " << reference << " over " << kCycles
      << " cycles";
}

}  // namespace
}  // namespace zun
