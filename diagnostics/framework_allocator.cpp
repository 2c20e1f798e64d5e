// Framework allocation entry points: the installed hooks, or the heap itself.
#include "diagnostics/framework_allocator.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "diagnostics/allocation_tracking.h"
#include "platform/critical_section.h"
#include "platform/heap_block.h"

namespace zun {

namespace {

// A published hook set never changes and is not freed while the module is
// loaded: another thread may still be calling through it after it was
// replaced. Retired sets stay linked so they remain reachable.
struct PublishedHooks {
  AllocationHooks hooks;
  const PublishedHooks* retired;
};

constinit const PublishedHooks kNoHooks{AllocationHooks{}, nullptr};
constinit std::atomic<const PublishedHooks*> currentHooks{&kNoHooks};
platform::CriticalSection& PublishMutex() {
  static platform::CriticalSection mutex;
  return mutex;
}

const AllocationHooks& Hooks() { return currentHooks.load(std::memory_order_acquire)->hooks; }

// When the module unloads (or the process exits) no thread calls through a
// hook set any more, so every published set is freed and load and unload
// cycles leave none behind; what static destructors still free after this
// goes to the heap itself, as the counting hooks do.
struct FreeHooksAtUnload {
  FreeHooksAtUnload() = default;
  FreeHooksAtUnload(const FreeHooksAtUnload&) = delete;
  FreeHooksAtUnload& operator=(const FreeHooksAtUnload&) = delete;
  ~FreeHooksAtUnload() {
    const PublishedHooks* published = currentHooks.exchange(&kNoHooks, std::memory_order_acq_rel);
    while (published != nullptr && published != &kNoHooks) {
      const PublishedHooks* retired = published->retired;
      std::free(const_cast<PublishedHooks*>(published));
      published = retired;
    }
  }
};
FreeHooksAtUnload freeHooksAtUnload;

void EnsureTracking() {
  if (!AllocationTrackingInstalled()) InstallAllocationTracking();
}

}  // namespace

void SetAllocationHooks(const AllocationHooks& hooks) {
  platform::CriticalSectionGuard lock(PublishMutex());
  auto* published = static_cast<PublishedHooks*>(std::malloc(sizeof(PublishedHooks)));
  if (published == nullptr) return;
  published->hooks = hooks;
  published->retired = currentHooks.load(std::memory_order_relaxed);
  currentHooks.store(published, std::memory_order_release);
}

AllocationHooks CurrentAllocationHooks() { return Hooks(); }

void* FrameworkAllocator::Allocate(size_t size) {
  EnsureTracking();
  const AllocationHooks& hooks = Hooks();
  return hooks.allocate != nullptr ? hooks.allocate(size, hooks.context) : std::malloc(size);
}

void FrameworkAllocator::Free(void* block) {
  const AllocationHooks& hooks = Hooks();
  if (hooks.free != nullptr) {
    hooks.free(block, hooks.context);
  } else {
    std::free(block);
  }
}

void* FrameworkAllocator::Reallocate(void* block, size_t size) {
  EnsureTracking();
  const AllocationHooks& hooks = Hooks();
  return hooks.reallocate != nullptr ? hooks.reallocate(block, size, hooks.context)
                                     : std::realloc(block, size);
}

char* FrameworkAllocator::DuplicateText(const char* text) {
  if (text == nullptr) return nullptr;
  EnsureTracking();
  const AllocationHooks& hooks = Hooks();
  return hooks.duplicateText != nullptr ? hooks.duplicateText(text, hooks.context) : strdup(text);
}

size_t FrameworkAllocator::Size(const void* block) {
  const AllocationHooks& hooks = Hooks();
  if (hooks.size != nullptr) return hooks.size(block, hooks.context);
  return platform::HeapBlockSize(const_cast<void*>(block));
}

}  // namespace zun
