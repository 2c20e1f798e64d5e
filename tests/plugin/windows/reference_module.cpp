// A DLL with the plugin's entry and little else, linked with the same static
// C++ runtime (a static string and a lock pull in what any C++ DLL starts
// with): what loading and unloading such a DLL costs the process, the
// yardstick for the plugin's own load/unload cycles.
#include <mutex>
#include <string>

namespace {
std::string gName(64, 'z');
std::mutex gLock;
}  // namespace

extern "C" __declspec(dllexport) void __cdecl load_zun_parties(void* /*handshake*/) {
  const std::lock_guard<std::mutex> guard(gLock);
  gName.push_back('!');
}
