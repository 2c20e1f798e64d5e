// The spare heaps: each thread that keeps one gets a slot record, found
// through a platform thread slot and linked into one list under a lock.
// Taking and keeping touch only the calling thread's record; the list is
// changed when a thread first keeps a spare or ends, and walked by Count,
// ReleaseAll and the module's unload.
#include "binding/spare_heap.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

#include "binding/binding_heap.h"
#include "platform/thread_slot.h"

namespace zun::spare_heap {

namespace {

// A lock that needs no construction (a mutex does on some systems), so the
// list works in whatever order thread ends and the module's unload come.
class SpinLock {
 public:
  void lock() {
    while (locked_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  }
  void unlock() { locked_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> locked_{false};
};

struct Record {
  // Written by the owning thread, and by ReleaseAll when no thread is inside.
  std::array<std::atomic<BindingHeap*>, kSparesPerThread> heaps{};
  Record* previous = nullptr;
  Record* next = nullptr;
};

struct RecordList {
  SpinLock lock;
  Record* head = nullptr;

  void Link(Record* record) {
    record->next = head;
    if (head != nullptr) head->previous = record;
    head = record;
  }

  void Unlink(Record* record) {
    if (record->previous != nullptr) {
      record->previous->next = record->next;
    } else {
      head = record->next;
    }
    if (record->next != nullptr) record->next->previous = record->previous;
  }
};
constinit RecordList gRecords;

void FreeSpares(Record* record) {
  for (auto& heap : record->heaps) delete heap.exchange(nullptr, std::memory_order_relaxed);
}

void FreeRecord(Record* record) {
  FreeSpares(record);
  delete record;
}

void ZUN_SYSTEM_CALL ThreadEnded(void* value) {
  auto* record = static_cast<Record*>(value);
  {
    std::lock_guard<SpinLock> guard(gRecords.lock);
    gRecords.Unlink(record);
  }
  FreeRecord(record);
}

// Frees the records of threads still alive when the module unloads (or the
// process exits). Declared before the thread slot, so it runs after the
// slot is gone and no thread-end call can come any more.
struct UnloadRelease {
  UnloadRelease() = default;
  UnloadRelease(const UnloadRelease&) = delete;
  UnloadRelease& operator=(const UnloadRelease&) = delete;
  ~UnloadRelease() {
    std::lock_guard<SpinLock> guard(gRecords.lock);
    while (Record* record = gRecords.head) {
      gRecords.Unlink(record);
      FreeRecord(record);
    }
  }
};
UnloadRelease gUnloadRelease;
platform::ThreadSlot gThreadRecord(ThreadEnded);

Record* RecordOfThisThread() { return static_cast<Record*>(gThreadRecord.Get()); }

}  // namespace

BindingHeap* Take() {
  Record* record = RecordOfThisThread();
  if (record == nullptr) return nullptr;
  for (auto& slot : record->heaps) {
    BindingHeap* heap = slot.load(std::memory_order_relaxed);
    if (heap != nullptr) {
      slot.store(nullptr, std::memory_order_relaxed);
      return heap;
    }
  }
  return nullptr;
}

bool Keep(BindingHeap* heap) {
  Record* record = RecordOfThisThread();
  if (record == nullptr) {
    record = new Record();
    {
      std::lock_guard<SpinLock> guard(gRecords.lock);
      gRecords.Link(record);
    }
    gThreadRecord.Set(record);
  }
  for (auto& slot : record->heaps) {
    if (slot.load(std::memory_order_relaxed) == nullptr) {
      slot.store(heap, std::memory_order_relaxed);
      return true;
    }
  }
  return false;
}

size_t Count() {
  std::lock_guard<SpinLock> guard(gRecords.lock);
  size_t count = 0;
  for (const Record* record = gRecords.head; record != nullptr; record = record->next) {
    for (const auto& heap : record->heaps) count += heap.load(std::memory_order_relaxed) != nullptr ? 1 : 0;
  }
  return count;
}

void ReleaseAll() {
  std::lock_guard<SpinLock> guard(gRecords.lock);
  for (Record* record = gRecords.head; record != nullptr; record = record->next) FreeSpares(record);
}

}  // namespace zun::spare_heap
