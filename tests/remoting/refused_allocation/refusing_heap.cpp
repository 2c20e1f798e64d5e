// The replaced global allocation operators behind refusing_heap.h. The
// aligned forms stay the library's own: they pair with each other only.
#include "tests/remoting/refused_allocation/refusing_heap.h"

#include <cstdlib>
#include <new>

namespace zun::refusing_heap {
namespace {

// The largest size_t is never reached as an ordinal, so nothing is refused while unarmed.
constexpr size_t kNotArmed = static_cast<size_t>(-1);

// Counter, target and flag are per thread, so allocations on other threads neither count nor get
// refused.
thread_local size_t allocations = 0;
thread_local size_t refuseAt = kNotArmed;
thread_local bool refused = false;

// Every allocation is counted, the nothrow forms included. Only the armed ordinal returns null.
void* Allocate(size_t size) {
  const size_t ordinal = allocations++;
  if (ordinal == refuseAt) {
    refused = true;
    return nullptr;
  }
  // A zero size becomes one byte, so a null from malloc(0) cannot be mistaken for a refusal.
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(size_t size) {
  void* block = Allocate(size);
  // The throwing forms turn a refusal into bad_alloc.
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

size_t AllocationCount() { return allocations; }
void ResetAllocationCount() { allocations = 0; }

// The count restarts here, so the ordinal counts from this construction.
RefusedAllocation::RefusedAllocation(size_t ordinal) {
  refused = false;
  allocations = 0;
  refuseAt = ordinal;
}
// Disarms only. The count and the refused flag remain readable.
RefusedAllocation::~RefusedAllocation() { refuseAt = kNotArmed; }
bool RefusedAllocation::Refused() const { return refused; }

}  // namespace zun::refusing_heap

// NOLINTBEGIN(misc-new-delete-overloads, cert-dcl54-cpp, hicpp-new-delete-operators)
void* operator new(size_t size) { return zun::refusing_heap::AllocateOrThrow(size); }
void* operator new[](size_t size) { return zun::refusing_heap::AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return zun::refusing_heap::Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return zun::refusing_heap::Allocate(size);
}
// Every replaced new allocates with malloc, so each delete frees.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t /*size*/) noexcept { std::free(block); }
void operator delete[](void* block, size_t /*size*/) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t& /*tag*/) noexcept { std::free(block); }
// NOLINTEND(misc-new-delete-overloads, cert-dcl54-cpp, hicpp-new-delete-operators)
