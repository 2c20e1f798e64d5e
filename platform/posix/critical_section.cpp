// The critical section over the standard library's recursive mutex.
#include "platform/critical_section.h"

#include <mutex>
#include <new>

namespace zun::platform {

namespace {
// The recursive mutex is built inside the header's fixed storage, so these checks stop the build
// if that storage is too small or too weakly aligned.
static_assert(sizeof(std::recursive_mutex) <= CriticalSection::kStorageSize);
static_assert(alignof(std::recursive_mutex) <= 16);

std::recursive_mutex& MutexIn(unsigned char* storage) {
  // std::launder gives a usable pointer to the mutex that placement new created in the raw bytes.
  return *std::launder(reinterpret_cast<std::recursive_mutex*>(storage));
}
}  // namespace

CriticalSection::CriticalSection() { new (storage_) std::recursive_mutex(); }

// An object made by placement new must be destroyed explicitly.
CriticalSection::~CriticalSection() { MutexIn(storage_).~recursive_mutex(); }

void CriticalSection::Enter() { MutexIn(storage_).lock(); }

void CriticalSection::Leave() { MutexIn(storage_).unlock(); }

bool CriticalSection::TryEnter() { return MutexIn(storage_).try_lock(); }

}  // namespace zun::platform
