// Thread slots over fiber-local storage: the system calls the callback when
// a thread ends with a non-null value, and, when the index is freed, for the
// values of threads still alive.
#include "platform/thread_slot.h"

#include <windows.h>

namespace zun::platform {

ThreadSlot::ThreadSlot(ThreadEndFn onThreadEnd) {
  const DWORD index = FlsAlloc(onThreadEnd);
  valid_ = index != FLS_OUT_OF_INDEXES;
  key_ = index;
}

ThreadSlot::~ThreadSlot() {
  if (valid_) FlsFree(static_cast<DWORD>(key_));
}

void* ThreadSlot::Get() const { return valid_ ? FlsGetValue(static_cast<DWORD>(key_)) : nullptr; }

void ThreadSlot::Set(void* value) {
  if (valid_) FlsSetValue(static_cast<DWORD>(key_), value);
}

}  // namespace zun::platform
