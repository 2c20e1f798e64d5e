// Reservations through VirtualAlloc (reserve and commit at once); the system
// places every reservation on its 64 KiB allocation granularity, which is the
// alignment the framework asks for.
#include "platform/system_memory.h"

#include <windows.h>

namespace zun::platform {

void* ReserveSystemRegion(size_t size) {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// A release frees the whole reservation, so its size must be given as 0.
void ReleaseSystemRegion(void* base, size_t /*size*/) { VirtualFree(base, 0, MEM_RELEASE); }

}  // namespace zun::platform
