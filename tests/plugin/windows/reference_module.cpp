// A DLL with the plugin's entry and little else, linked with the same static
// C++ runtime (a static string and a lock pull in what any C++ DLL starts
// with), which frees that runtime's exception reserve when it unloads as a
// plugin module does: what loading and unloading such a DLL costs the
// process, the yardstick for the plugin's own load/unload cycles.
#include <mutex>
#include <string>

#include "platform/runtime_reserve.h"

namespace {
std::string gName(64, 'z');
std::mutex gLock;
// Armed when the DLL loads: the test loads this DLL without calling its entry.
const bool gReleasesReserve = (zun::platform::ReleaseRuntimeReserveAtUnload(), true);
}  // namespace

extern "C" __declspec(dllexport) void __cdecl load_zun_parties(void* /*handshake*/) {
  const std::lock_guard<std::mutex> guard(gLock);
  gName.push_back(gReleasesReserve ? '!' : '?');
}
