// Reservations through mmap, over-reserved by one granule and trimmed to the
// alignment, since mmap only aligns to the page size.
#include "platform/system_memory.h"

#include <sys/mman.h>

#include <cstdint>

#include "platform/virtual_memory.h"

namespace zun::platform {

void* ReserveSystemRegion(size_t size) {
  const size_t span = size + kReservationGranularity;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kReservationGranularity - 1) & ~(kReservationGranularity - 1);
  const size_t head = aligned - start;
  const size_t tail = span - head - size;
  if (head != 0) munmap(raw, head);
  if (tail != 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
  return reinterpret_cast<void*>(aligned);
}

void ReleaseSystemRegion(void* base, size_t size) { munmap(base, size); }

}  // namespace zun::platform
