// Spare heaps: a few per thread, freed when the thread ends, and freed for
// threads still alive when the module unloads (ReleaseAll).
#include "binding/spare_heap.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "binding/binding_heap.h"

namespace zun {
namespace {

// A tree's heap that comes and goes: the emptied heap stays as the spare.
void UseAndDropAHeap() { BindingHeap::Destroy(BindingHeap::Create()); }

// Heaps of trees alive at once, all dropped at the end: each is kept as a
// spare while the thread has room for one.
void UseAndDropHeaps(size_t count) {
  std::vector<BindingHeap*> heaps;
  for (size_t index = 0; index < count; ++index) heaps.push_back(BindingHeap::Create());
  for (BindingHeap* heap : heaps) BindingHeap::Destroy(heap);
}

TEST(SpareHeapTest, EachThreadKeepsAFewAndItsEndFreesThem) {
  constexpr size_t kSpares = spare_heap::kSparesPerThread;
  spare_heap::ReleaseAll();
  ASSERT_EQ(spare_heap::Count(), 0u);
  UseAndDropAHeap();
  UseAndDropAHeap();
  EXPECT_EQ(spare_heap::Count(), 1u) << "trees one after the other reuse one spare";
  UseAndDropHeaps(kSpares + 2);
  EXPECT_EQ(spare_heap::Count(), kSpares) << "at most kSparesPerThread, however many trees";
  UseAndDropHeaps(kSpares);
  EXPECT_EQ(spare_heap::Count(), kSpares) << "trees alive at once take the spares and give them back";
  std::thread([] {
    UseAndDropAHeap();
    EXPECT_EQ(spare_heap::Count(), spare_heap::kSparesPerThread + 1);
  }).join();
  EXPECT_EQ(spare_heap::Count(), kSpares) << "the ended thread's spare is gone";
  spare_heap::ReleaseAll();
  EXPECT_EQ(spare_heap::Count(), 0u);
}

TEST(SpareHeapTest, ReleaseAllFreesTheSparesOfLiveThreadsWhichThenGoOn) {
  spare_heap::ReleaseAll();
  std::mutex mutex;
  std::condition_variable changed;
  int step = 0;
  auto waitFor = [&](int wanted) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return step == wanted; });
  };
  auto advanceTo = [&](int next) {
    std::lock_guard<std::mutex> lock(mutex);
    step = next;
    changed.notify_all();
  };
  std::thread worker([&] {
    UseAndDropAHeap();
    advanceTo(1);
    waitFor(2);  // the module's release ran meanwhile
    UseAndDropAHeap();
    advanceTo(3);
    waitFor(4);
  });
  waitFor(1);
  EXPECT_EQ(spare_heap::Count(), 1u);
  spare_heap::ReleaseAll();
  EXPECT_EQ(spare_heap::Count(), 0u) << "the live thread's spare was freed";
  advanceTo(2);
  waitFor(3);
  EXPECT_EQ(spare_heap::Count(), 1u) << "the thread keeps a new spare afterwards";
  advanceTo(4);
  worker.join();
  EXPECT_EQ(spare_heap::Count(), 0u);
}

}  // namespace
}  // namespace zun
