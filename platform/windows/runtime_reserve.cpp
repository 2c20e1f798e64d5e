// Freeing the C++ runtime's exception reserve when the DLL unloads. The
// runtime's own release, __gnu_cxx::__freeres, frees the reserve; it is run
// only when the runtime's code lies in this module (a shared runtime's
// reserve belongs to the whole process) and only once nothing of the module
// runs any more: by the destructor of the module's first static object,
// which runs last.
#include "platform/runtime_reserve.h"

#include <windows.h>

namespace __gnu_cxx {
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace zun::platform {

namespace {

HMODULE ModuleHolding(const void* address) {
  HMODULE module = nullptr;
  const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &module) == 0) return nullptr;
  return module;
}

class ReserveRelease {
 public:
  ~ReserveRelease() {
    if (armed_) __gnu_cxx::__freeres();
  }
  void Arm() { armed_ = true; }

 private:
  bool armed_ = false;
};

// Constructed before, and so destroyed after, every other static object of
// the module.
__attribute__((init_priority(101))) ReserveRelease gReserveRelease;

}  // namespace

void ReleaseRuntimeReserveAtUnload() {
  const HMODULE runtime = ModuleHolding(reinterpret_cast<const void*>(&__gnu_cxx::__freeres));
  const HMODULE ours = ModuleHolding(reinterpret_cast<const void*>(&ReleaseRuntimeReserveAtUnload));
  if (runtime != nullptr && runtime == ours) gReserveRelease.Arm();
}

}  // namespace zun::platform
