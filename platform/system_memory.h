// Reserving and releasing read-write memory with the system, one
// implementation per platform (platform/posix/, platform/windows/). The
// caching above it lives in platform/virtual_memory.cpp.
#pragma once

#include <cstddef>

namespace zun::platform {

// Reserves and commits `size` bytes (a multiple of kReservationGranularity),
// aligned to kReservationGranularity and reading zero. Null when refused.
[[nodiscard]] void* ReserveSystemRegion(size_t size);

// Gives a whole region from ReserveSystemRegion back to the system.
void ReleaseSystemRegion(void* base, size_t size);

}  // namespace zun::platform
