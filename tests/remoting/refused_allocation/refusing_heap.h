// A heap that refuses on request: while a RefusedAllocation lives, the n-th
// allocation through the global operator new on this thread throws
// std::bad_alloc, as a full heap would. Every other allocation succeeds.
#pragma once

#include <cstddef>

namespace zun::refusing_heap {

// Allocations through operator new on this thread since the last Reset().
[[nodiscard]] size_t AllocationCount();
void ResetAllocationCount();

class RefusedAllocation {
 public:
  // `ordinal` counts from 0: 0 refuses the very next allocation.
  explicit RefusedAllocation(size_t ordinal);
  ~RefusedAllocation();
  RefusedAllocation(const RefusedAllocation&) = delete;
  RefusedAllocation& operator=(const RefusedAllocation&) = delete;

  // Whether the chosen allocation came and was refused.
  [[nodiscard]] bool Refused() const;
};

}  // namespace zun::refusing_heap
