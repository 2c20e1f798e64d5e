// The critical section over the system's slim lock, made recursive with an
// owner and a depth. Unlike a CRITICAL_SECTION it owns no system record, so a
// lock that is never destroyed (the log manager's) leaves nothing behind when
// the DLL unloads, and none needs a call to be torn down.
#include "platform/critical_section.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace zun::platform {

namespace {

struct RecursiveSlimLock {
  SRWLOCK lock = SRWLOCK_INIT;
  // Read by other threads only to learn that they are not the owner; no
  // thread has the id 0.
  std::atomic<DWORD> owner{0};
  uint32_t depth = 0;  // the owner's alone
};
static_assert(sizeof(RecursiveSlimLock) <= CriticalSection::kStorageSize);
static_assert(alignof(RecursiveSlimLock) <= 16);

RecursiveSlimLock& LockIn(unsigned char* storage) {
  return *std::launder(reinterpret_cast<RecursiveSlimLock*>(storage));
}

// Enters again when the calling thread owns the lock already.
bool ReenteredByOwner(RecursiveSlimLock& lock, DWORD self) {
  if (lock.owner.load(std::memory_order_relaxed) != self) return false;
  ++lock.depth;
  return true;
}

void TakeOwnership(RecursiveSlimLock& lock, DWORD self) {
  lock.owner.store(self, std::memory_order_relaxed);
  lock.depth = 1;
}

}  // namespace

CriticalSection::CriticalSection() { new (storage_) RecursiveSlimLock(); }

CriticalSection::~CriticalSection() { LockIn(storage_).~RecursiveSlimLock(); }

void CriticalSection::Enter() {
  RecursiveSlimLock& lock = LockIn(storage_);
  const DWORD self = GetCurrentThreadId();
  if (ReenteredByOwner(lock, self)) return;
  AcquireSRWLockExclusive(&lock.lock);
  TakeOwnership(lock, self);
}

void CriticalSection::Leave() {
  RecursiveSlimLock& lock = LockIn(storage_);
  if (--lock.depth != 0) return;
  lock.owner.store(0, std::memory_order_relaxed);
  ReleaseSRWLockExclusive(&lock.lock);
}

bool CriticalSection::TryEnter() {
  RecursiveSlimLock& lock = LockIn(storage_);
  const DWORD self = GetCurrentThreadId();
  if (ReenteredByOwner(lock, self)) return true;
  if (TryAcquireSRWLockExclusive(&lock.lock) == FALSE) return false;
  TakeOwnership(lock, self);
  return true;
}

}  // namespace zun::platform
