// Recursive critical section: the lock every framework component uses.
// A thread that holds it may enter it again (a log target that logs from its
// own write must not deadlock). Each platform keeps its own lock object in
// the storage below (platform/posix/, platform/windows/), so this header pulls
// in no system header.
#pragma once

#include <cstddef>
#include <mutex>

namespace zun::platform {

class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter();
  void Leave();
  [[nodiscard]] bool TryEnter();

  // Lets std::lock_guard / std::unique_lock work on it.
  void lock() { Enter(); }
  void unlock() { Leave(); }
  [[nodiscard]] bool try_lock() { return TryEnter(); }

  // Room for the largest system lock object among the platforms.
  static constexpr size_t kStorageSize = 64;

 private:
  alignas(16) unsigned char storage_[kStorageSize];
};

using CriticalSectionGuard = std::lock_guard<CriticalSection>;

}  // namespace zun::platform
