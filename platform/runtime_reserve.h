// The C++ runtime's reserve for exceptions thrown while memory is short.
// A Windows DLL carries a runtime of its own (linked statically), which
// allocates that reserve (73 KB on 64-bit) when the DLL loads and never frees
// it: every load and unload of a plugin module would leave one behind in the
// core's heap. Elsewhere the runtime is the process's shared library, with
// one reserve for the process's life.
#pragma once

namespace zun::platform {

// Has the reserve freed when this module unloads, after its other static
// objects are gone, provided the runtime is the module's own; does nothing
// where it is shared. Called by a plugin module's load steps.
void ReleaseRuntimeReserveAtUnload();

}  // namespace zun::platform
