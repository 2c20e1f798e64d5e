// Executable path of the process's main module; the system's thread identifier.
#include "platform/process.h"

#include <windows.h>

#include <climits>

namespace zun::platform {

// GetModuleFileNameA with no module names the executable even when called
// from inside a DLL. A path cut to the buffer comes back as the full buffer
// (terminated on current systems), so the last byte is always written here.
size_t ExecutablePath(char* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  const DWORD room = capacity > UINT_MAX ? UINT_MAX : static_cast<DWORD>(capacity);
  DWORD length = GetModuleFileNameA(nullptr, buffer, room);
  if (length >= room) length = room - 1;
  buffer[length] = '\0';
  return length;
}

uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

}  // namespace zun::platform
