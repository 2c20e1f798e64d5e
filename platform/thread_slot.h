// A per-thread pointer whose holder is told when a thread ends. The
// framework keeps per-thread resources (spare value heaps) through it rather
// than through C++ thread_local objects, whose destructors some runtimes run
// after the thread's storage is gone, or not at all.
#pragma once

#include <cstdint>

#include "platform/system_call.h"

namespace zun::platform {

// Called on a thread that ends while its value is non-null; on Windows also
// for every such thread when the slot is destroyed (the module unloads).
using ThreadEndFn = void(ZUN_SYSTEM_CALL*)(void* value);

class ThreadSlot {
 public:
  explicit ThreadSlot(ThreadEndFn onThreadEnd);
  ~ThreadSlot();
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;

  // The calling thread's value; null until it sets one.
  [[nodiscard]] void* Get() const;
  void Set(void* value);

 private:
  uintptr_t key_ = 0;
  bool valid_ = false;
};

}  // namespace zun::platform
