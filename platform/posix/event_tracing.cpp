// Run-time lookup of the event-tracing service in its shared library.
#include "platform/event_tracing.h"

#include <dlfcn.h>

namespace zun::platform {

namespace {
constexpr const char* kEventTracingLibraryName = "libzun-event-tracing.so";

template <typename Fn>
Fn LookUp(void* library, const char* name) {
  return reinterpret_cast<Fn>(dlsym(library, name));
}
}  // namespace

EventTracingEntryPoints LoadEventTracing() {
  EventTracingEntryPoints entry_points;
  // RTLD_NOW resolves symbols at load and RTLD_LOCAL keeps them out of the global namespace; the
  // handle is never closed, so the library stays loaded.
  void* library = dlopen(kEventTracingLibraryName, RTLD_NOW | RTLD_LOCAL);
  // All three pointers stay null and library_loaded stays false.
  if (library == nullptr) return entry_points;
  entry_points.library_loaded = true;
  // A missing symbol leaves only its own pointer null, while library_loaded stays true.
  entry_points.event_register = LookUp<EventRegisterFn>(library, "EventRegister");
  entry_points.event_write = LookUp<EventWriteFn>(library, "EventWrite");
  entry_points.event_unregister = LookUp<EventUnregisterFn>(library, "EventUnregister");
  return entry_points;
}

}  // namespace zun::platform
