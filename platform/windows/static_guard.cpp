// The C++ runtime's guards of function-local statics, over the system's slim
// lock and condition variable. The runtime's own guards take a mutex that the
// thread library sets up with a once-call, and that once-call gives the
// calling thread a record of the thread library which is freed only when the
// thread ends: each load and unload of the DLL would leave one behind on every
// thread of the core that first initialised one of its statics. These need
// no setup and own no record.
#include <windows.h>

#include <cxxabi.h>

namespace {

SRWLOCK guardLock = SRWLOCK_INIT;
CONDITION_VARIABLE guardDone = CONDITION_VARIABLE_INIT;

// The first byte of a guard says "initialised" (the compiler's inline check
// reads it); the second says "being initialised by some thread".
unsigned char* DoneFlag(__cxxabiv1::__guard* guard) { return reinterpret_cast<unsigned char*>(guard); }
unsigned char* PendingFlag(__cxxabiv1::__guard* guard) { return reinterpret_cast<unsigned char*>(guard) + 1; }

}  // namespace

namespace __cxxabiv1 {

// 1: the caller initialises the static and then releases the guard (or
// aborts it if the initialiser throws); 0: the static is initialised.
extern "C" int __cxa_guard_acquire(__guard* guard) {
  if (__atomic_load_n(DoneFlag(guard), __ATOMIC_ACQUIRE) != 0) return 0;
  AcquireSRWLockExclusive(&guardLock);
  int mustInitialise = 0;
  for (;;) {
    if (*DoneFlag(guard) != 0) break;
    if (*PendingFlag(guard) == 0) {
      *PendingFlag(guard) = 1;
      mustInitialise = 1;
      break;
    }
    SleepConditionVariableSRW(&guardDone, &guardLock, INFINITE, 0);
  }
  ReleaseSRWLockExclusive(&guardLock);
  return mustInitialise;
}

extern "C" void __cxa_guard_release(__guard* guard) _GLIBCXX_NOTHROW {
  AcquireSRWLockExclusive(&guardLock);
  *PendingFlag(guard) = 0;
  __atomic_store_n(DoneFlag(guard), 1, __ATOMIC_RELEASE);
  ReleaseSRWLockExclusive(&guardLock);
  WakeAllConditionVariable(&guardDone);
}

extern "C" void __cxa_guard_abort(__guard* guard) _GLIBCXX_NOTHROW {
  AcquireSRWLockExclusive(&guardLock);
  *PendingFlag(guard) = 0;
  ReleaseSRWLockExclusive(&guardLock);
  WakeAllConditionVariable(&guardDone);
}

}  // namespace __cxxabiv1
