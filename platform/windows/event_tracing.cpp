// Run-time lookup of the system's event tracing in Advapi32.dll, loaded by its
// wide-character name. The records of platform/event_tracing.h are laid out
// as the system's own; the assertions below hold them to that.
#include "platform/event_tracing.h"

// windows.h first: the tracing header builds on its definitions.
#include <windows.h>

#include <evntprov.h>

#include <cstddef>

namespace zun::platform {

static_assert(sizeof(TraceGuid) == sizeof(GUID));
static_assert(sizeof(TraceEventDescriptor) == sizeof(EVENT_DESCRIPTOR));
static_assert(offsetof(TraceEventDescriptor, task) == offsetof(EVENT_DESCRIPTOR, Task));
static_assert(offsetof(TraceEventDescriptor, keyword) == offsetof(EVENT_DESCRIPTOR, Keyword));
static_assert(sizeof(TraceDataDescriptor) == sizeof(EVENT_DATA_DESCRIPTOR));
static_assert(offsetof(TraceDataDescriptor, size) == offsetof(EVENT_DATA_DESCRIPTOR, Size));
static_assert(sizeof(TraceRegistrationHandle) == sizeof(REGHANDLE));

namespace {
constexpr const wchar_t* kEventTracingLibraryName = L"Advapi32.dll";

// GetProcAddress hands back a generic function pointer; the cast goes through
// void* so that the compiler does not compare the two signatures.
template <typename Fn>
Fn LookUp(HMODULE library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}
}  // namespace

EventTracingEntryPoints LoadEventTracing() {
  EventTracingEntryPoints entry_points;
  HMODULE library = LoadLibraryW(kEventTracingLibraryName);
  if (library == nullptr) return entry_points;
  entry_points.library_loaded = true;
  entry_points.event_register = LookUp<EventRegisterFn>(library, "EventRegister");
  entry_points.event_write = LookUp<EventWriteFn>(library, "EventWrite");
  entry_points.event_unregister = LookUp<EventUnregisterFn>(library, "EventUnregister");
  return entry_points;
}

}  // namespace zun::platform
