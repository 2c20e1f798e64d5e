// Tests for the counting hooks: each hook, run against a counter set of the
// test's own, and the one-time installation behind the framework allocator.
#include "diagnostics/allocation_tracking.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "diagnostics/framework_allocator.h"
#include "platform/heap_block.h"

// Refused requests must come back as null rather than stop the test.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}
#endif

namespace zun {
namespace {

constexpr size_t kRefusedSize = SIZE_MAX - 4096;  // no heap grants this

// Routes the framework allocator through counting hooks over a fresh set.
class CountingHooksTest : public ::testing::Test {
 protected:
  // The order matters. Installing tracking first means the first `Allocate` cannot overwrite the
  // counting hooks. The hooks current at that point are saved so `TearDown` can put them back for
  // later tests.
  void SetUp() override {
    (void)FrameworkAllocator::Size(nullptr);
    InstallAllocationTracking();  // so that the first Allocate does not replace our hooks
    saved_ = CurrentAllocationHooks();
    SetAllocationHooks(CountingAllocationHooks(&counters_));
  }
  void TearDown() override { SetAllocationHooks(saved_); }

  [[nodiscard]] AllocationCounters Read() const { return counters_.Read(); }

  // Each test gets a fresh counter set owned by the fixture, so every count starts at zero.
  AllocationCounterSet counters_;
  AllocationHooks saved_;
};

TEST_F(CountingHooksTest, FirstAllocationSetsThePeak) {
  void* block = FrameworkAllocator::Allocate(10);
  ASSERT_NE(block, nullptr);
  const AllocationCounters read = Read();
  // Counters record the heap block size, not the requested size: a request of 10 counts whatever
  // block the heap grants, which is at least 10.
  EXPECT_GE(read.bytesAllocated, 10U);
  EXPECT_EQ(read.bytesAllocated, platform::HeapBlockSize(block));
  EXPECT_EQ(read.allocations, 1U);
  // With one live block, the peak is that block's size and one allocation.
  EXPECT_EQ(read.peakLiveBytes, read.bytesAllocated);
  EXPECT_EQ(read.liveAllocationsAtPeak, 1U);
  FrameworkAllocator::Free(block);
  // A free subtracts exactly what its allocation added, so the freed and allocated byte totals
  // match again.
  EXPECT_EQ(Read().bytesFreed, Read().bytesAllocated);
  EXPECT_EQ(Read().frees, 1U);
}

TEST_F(CountingHooksTest, FreeingNullChangesNothing) {
  FrameworkAllocator::Free(nullptr);
  const AllocationCounters read = Read();
  // The sum is zero only if all four counters stayed at zero.
  EXPECT_EQ(read.frees + read.bytesFreed + read.allocations + read.bytesAllocated, 0U);
}

TEST_F(CountingHooksTest, ReallocatingNullIsOneAllocationAndNoFree) {
  // Reallocating null behaves as an allocation: it counts one allocation of the granted block and
  // no free.
  void* block = FrameworkAllocator::Reallocate(nullptr, 16);
  ASSERT_NE(block, nullptr);
  AllocationCounters read = Read();
  EXPECT_EQ(read.allocations, 1U);
  EXPECT_EQ(read.bytesAllocated, platform::HeapBlockSize(block));
  EXPECT_EQ(read.frees, 0U);
  EXPECT_EQ(read.liveAllocationsAtPeak, 1U);
  FrameworkAllocator::Free(block);
  read = Read();
  EXPECT_EQ(read.allocations - read.frees, 0U);
}

TEST_F(CountingHooksTest, ReallocatingCountsTheOldBlockFreedAndTheNewAllocated) {
  void* block = FrameworkAllocator::Allocate(8);
  ASSERT_NE(block, nullptr);
  const size_t oldSize = FrameworkAllocator::Size(block);
  void* grown = FrameworkAllocator::Reallocate(block, 4000);
  ASSERT_NE(grown, nullptr);
  const AllocationCounters read = Read();
  // Growth counts as one free of the old size plus one allocation of the new size.
  EXPECT_EQ(read.allocations, 2U);
  EXPECT_EQ(read.frees, 1U);
  EXPECT_EQ(read.bytesFreed, oldSize);
  EXPECT_EQ(read.bytesAllocated, oldSize + FrameworkAllocator::Size(grown));
  // The peak equals the grown block alone, so the old block is never counted live at the same time
  // as the new one.
  EXPECT_EQ(read.peakLiveBytes, FrameworkAllocator::Size(grown));
  FrameworkAllocator::Free(grown);
}

TEST_F(CountingHooksTest, ReallocatingToZeroFreesTheBlock) {
  void* block = FrameworkAllocator::Allocate(24);
  ASSERT_NE(block, nullptr);
  const size_t size = FrameworkAllocator::Size(block);
  // Reallocating to zero returns null and counts one free of the block's full size.
  EXPECT_EQ(FrameworkAllocator::Reallocate(block, 0), nullptr);
  EXPECT_EQ(Read().frees, 1U);
  EXPECT_EQ(Read().bytesFreed, size);
}

TEST_F(CountingHooksTest, RefusedGrowthKeepsTheOldBlockCounted) {
  void* block = FrameworkAllocator::Allocate(32);
  ASSERT_NE(block, nullptr);
  const AllocationCounters before = Read();
  // No heap grants this; the old block stays valid and live.
  EXPECT_EQ(FrameworkAllocator::Reallocate(block, kRefusedSize), nullptr);
  const AllocationCounters after = Read();
  // A refused reallocation leaves every count as it was, and the old block is still counted live
  // until the `Free` below.
  EXPECT_EQ(after.allocations, before.allocations);
  EXPECT_EQ(after.frees, before.frees);
  EXPECT_EQ(after.bytesFreed, before.bytesFreed);
  FrameworkAllocator::Free(block);
  EXPECT_EQ(Read().bytesFreed, Read().bytesAllocated);
}

TEST_F(CountingHooksTest, RefusedAllocationCountsNothing) {
  EXPECT_EQ(FrameworkAllocator::Allocate(kRefusedSize), nullptr);
  // A refused allocation returns null and adds neither an allocation nor bytes.
  EXPECT_EQ(Read().allocations, 0U);
  EXPECT_EQ(Read().bytesAllocated, 0U);
}

TEST_F(CountingHooksTest, DuplicatedTextIsCountedAsItsBlock) {
  char* copy = FrameworkAllocator::DuplicateText("twelve chars");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "twelve chars");
  EXPECT_EQ(Read().allocations, 1U);
  EXPECT_EQ(Read().bytesAllocated, platform::HeapBlockSize(copy));
  // The 12 characters plus the terminator need at least 13 bytes.
  EXPECT_GE(Read().bytesAllocated, 13U);
  FrameworkAllocator::Free(copy);
  EXPECT_EQ(FrameworkAllocator::DuplicateText(nullptr), nullptr);
  // Duplicating null returns null without allocating, so the count stays at the one earlier copy.
  EXPECT_EQ(Read().allocations, 1U);
}

TEST_F(CountingHooksTest, AllocateFreeAllocateKeepsTheFirstPeak) {
  void* first = FrameworkAllocator::Allocate(100);
  ASSERT_NE(first, nullptr);
  const size_t size = FrameworkAllocator::Size(first);
  FrameworkAllocator::Free(first);
  void* second = FrameworkAllocator::Allocate(100);
  ASSERT_NE(second, nullptr);
  // Live bytes never exceed one block here, so the peak stays at the first block's size after the
  // second allocation.
  EXPECT_EQ(Read().peakLiveBytes, size);
  EXPECT_EQ(Read().liveAllocationsAtPeak, 1U);
  FrameworkAllocator::Free(second);
}

// This test has no fixture and reads the process-wide counters through `ReadAllocationCounters`.
// The eight threads race on the first `Allocate`, which triggers installation.
TEST(AllocationTrackingTest, InstallsOnceAndCountsTheAllocationsOfEightThreads) {
  // However many threads allocate first, one installation happens and no
  // allocation escapes the counters.
  std::vector<std::thread> threads;
  std::vector<void*> blocks(8, nullptr);
  for (size_t i = 0; i < blocks.size(); ++i) {
    // Each thread writes only its own slot, so `blocks` needs no lock.
    threads.emplace_back([&blocks, i] { blocks[i] = FrameworkAllocator::Allocate(40); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(AllocationTrackingInstalled());
  const AllocationCounters before = ReadAllocationCounters();
  void* block = FrameworkAllocator::Allocate(40);
  ASSERT_NE(block, nullptr);
  const AllocationCounters after = ReadAllocationCounters();
  EXPECT_EQ(after.allocations, before.allocations + 1);
  EXPECT_EQ(after.bytesAllocated, before.bytesAllocated + platform::HeapBlockSize(block));
  FrameworkAllocator::Free(block);
  for (void* each : blocks) FrameworkAllocator::Free(each);
  // The expected total is the eight thread blocks plus the one extra block, 8 + 1 = 9 frees after
  // `after` was read.
  EXPECT_EQ(ReadAllocationCounters().frees, after.frees + blocks.size() + 1);
}

}  // namespace
}  // namespace zun
