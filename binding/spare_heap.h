// A few emptied value heaps per thread, kept for the thread's next trees, so
// that short-lived trees (a converted record, a request's arguments, each in
// a heap of its own) skip creating a heap. Every thread's spare is listed module-wide: a spare is freed when
// its thread ends, and the spares of threads that outlive the module (the
// core's threads, when the core unloads the plugin) are freed when the module
// unloads, so load and unload cycles leave nothing behind.
#pragma once

#include <cstddef>

namespace zun {

class BindingHeap;

namespace spare_heap {

// A request's text arguments each take a heap: four spares serve the usual
// call without a heap created per request.
inline constexpr size_t kSparesPerThread = 4;

// One of the calling thread's spares, which it gives up; null when it has none.
[[nodiscard]] BindingHeap* Take();

// Keeps `heap` as one of the calling thread's spares; false (and the heap
// stays the caller's) when the thread already has kSparesPerThread.
[[nodiscard]] bool Keep(BindingHeap* heap);

// Spares held by all threads. Exact only while no other thread uses heaps.
[[nodiscard]] size_t Count();

// Frees every thread's spare. The module's unload does this; it must not
// run while another thread is inside the module.
void ReleaseAll();

}  // namespace spare_heap
}  // namespace zun
