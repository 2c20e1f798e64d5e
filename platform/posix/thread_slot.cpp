// Thread slots over POSIX thread-specific keys: the key's destructor runs on
// a thread that ends with a non-null value. Deleting the key runs nothing.
#include "platform/thread_slot.h"

#include <pthread.h>

namespace zun::platform {

ThreadSlot::ThreadSlot(ThreadEndFn onThreadEnd) {
  pthread_key_t key{};
  valid_ = pthread_key_create(&key, onThreadEnd) == 0;
  key_ = static_cast<uintptr_t>(key);
}

ThreadSlot::~ThreadSlot() {
  if (valid_) pthread_key_delete(static_cast<pthread_key_t>(key_));
}

void* ThreadSlot::Get() const {
  return valid_ ? pthread_getspecific(static_cast<pthread_key_t>(key_)) : nullptr;
}

void ThreadSlot::Set(void* value) {
  if (valid_) pthread_setspecific(static_cast<pthread_key_t>(key_), value);
}

}  // namespace zun::platform
