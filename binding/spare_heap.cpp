// The spare heaps: a thread-local slot per thread, linked into one list
// under a mutex when the thread first keeps a spare. Taking and keeping touch
// only the calling thread's slot; the list is walked only by Count and
// ReleaseAll, and changed when a thread first keeps a spare or ends.
#include "binding/spare_heap.h"

#include <atomic>
#include <mutex>

#include "binding/binding_heap.h"

namespace zun::spare_heap {

namespace {

struct Slot;

// Constant-initialised and trivially destroyed, so it is usable from every
// thread's exit and from the module's unload, in whatever order they come.
struct SlotList {
  std::mutex mutex;
  Slot* head = nullptr;
};
constinit SlotList gSlots;

struct Slot {
  // Written by the owning thread, and by ReleaseAll when no thread is inside.
  std::atomic<BindingHeap*> heap{nullptr};
  Slot* previous = nullptr;
  Slot* next = nullptr;
  bool listed = false;

  Slot() = default;
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  ~Slot() {
    {
      std::lock_guard<std::mutex> lock(gSlots.mutex);
      if (listed) Unlink();
    }
    delete heap.exchange(nullptr);
  }

  void Link() {
    next = gSlots.head;
    if (next != nullptr) next->previous = this;
    gSlots.head = this;
    listed = true;
  }

  void Unlink() {
    if (previous != nullptr) {
      previous->next = next;
    } else {
      gSlots.head = next;
    }
    if (next != nullptr) next->previous = previous;
    previous = next = nullptr;
    listed = false;
  }
};

thread_local Slot tSlot;

// Frees the spares of threads still alive when the module unloads (and, at
// process exit, those of threads that have not ended).
struct UnloadRelease {
  UnloadRelease() = default;
  UnloadRelease(const UnloadRelease&) = delete;
  UnloadRelease& operator=(const UnloadRelease&) = delete;
  ~UnloadRelease() { ReleaseAll(); }
};
UnloadRelease gUnloadRelease;

}  // namespace

BindingHeap* Take() {
  BindingHeap* heap = tSlot.heap.load(std::memory_order_relaxed);
  if (heap != nullptr) tSlot.heap.store(nullptr, std::memory_order_relaxed);
  return heap;
}

bool Keep(BindingHeap* heap) {
  Slot& slot = tSlot;
  if (slot.heap.load(std::memory_order_relaxed) != nullptr) return false;
  if (!slot.listed) {
    std::lock_guard<std::mutex> lock(gSlots.mutex);
    slot.Link();
  }
  slot.heap.store(heap, std::memory_order_relaxed);
  return true;
}

size_t Count() {
  std::lock_guard<std::mutex> lock(gSlots.mutex);
  size_t count = 0;
  for (const Slot* slot = gSlots.head; slot != nullptr; slot = slot->next) {
    if (slot->heap.load(std::memory_order_relaxed) != nullptr) ++count;
  }
  return count;
}

void ReleaseAll() {
  std::lock_guard<std::mutex> lock(gSlots.mutex);
  for (Slot* slot = gSlots.head; slot != nullptr; slot = slot->next) {
    delete slot->heap.exchange(nullptr, std::memory_order_relaxed);
  }
}

}  // namespace zun::spare_heap
