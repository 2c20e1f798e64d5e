// The platform layer: process facts, clocks, locks, reservations, debug output.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/critical_section.h"
#include "platform/debug_output.h"
#include "platform/process.h"
#include "platform/virtual_memory.h"

namespace zun::platform {
namespace {

// FileNameOfPath accepts both slash and backslash as separators, so a mixed path gives its last
// piece. A trailing separator or an empty path gives an empty name, not null, which EXPECT_STREQ
// needs.
TEST(FileNameOfPathTest, TakesThePartAfterTheLastSeparator) {
  struct Row {
    const char* path;
    const char* name;
  };
  const Row rows[] = {
      {"/usr/bin/core", "core"},   {"C:\\Program Files\\Core\\core.exe", "core.exe"},
      {"mixed/dir\\name", "name"}, {"plain", "plain"},
      {"trailing/", ""},           {"", ""},
  };
  for (const Row& row : rows) {
    // Marks any failure with the path being tested, since all rows run in one loop.
    SCOPED_TRACE(row.path);
    EXPECT_STREQ(FileNameOfPath(row.path), row.name);
  }
}

TEST(ExecutablePathTest, NamesThisTestProgram) {
  char path[1024];
  // The returned length must equal strlen, so the text ends with a NUL right after its last
  // character.
  const size_t length = ExecutablePath(path, sizeof(path));
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::strlen(path), length);
  EXPECT_NE(std::string(FileNameOfPath(path)).find("zun_platform_tests"), std::string::npos);
}

TEST(ExecutablePathTest, CutsToTheCapacity) {
  char path[4];
  const size_t length = ExecutablePath(path, sizeof(path));
  // With 4 bytes of room the path is cut to 3 characters plus the terminator, and the returned
  // length counts the 3 characters kept, not the full path.
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(path[3], '\0');
}

TEST(ThreadIdTest, DiffersBetweenThreadsAndIsStableWithinOne) {
  const uint32_t mine = CurrentThreadId();
  EXPECT_EQ(mine, CurrentThreadId());
  // other starts equal to mine, so the check below passes only if the spawned thread wrote a
  // different id. The join makes that write visible here.
  uint32_t other = mine;
  std::thread([&] { other = CurrentThreadId(); }).join();
  EXPECT_NE(mine, other);
}

TEST(ClockTest, CounterIsMonotonicAndFrequencyPositive) {
  EXPECT_GT(PerformanceFrequency(), 0);
  const int64_t first = PerformanceCounter();
  const int64_t second = PerformanceCounter();
  // Two quick reads in a row may be equal on a coarse clock, so only a decrease fails.
  EXPECT_LE(first, second);
}

TEST(ClockTest, LocalTimeFieldsAreInRange) {
  const LocalTime now = CurrentLocalTime();
  EXPECT_GE(now.year, 2020);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_LT(now.hour, 24);
  EXPECT_LT(now.minute, 60);
  // A limit of 61 leaves room for a leap second.
  EXPECT_LT(now.second, 61);
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LT(now.millisecond, 1000);
}

TEST(CriticalSectionTest, IsRecursiveAndExcludesOtherThreads) {
  CriticalSection section;
  section.Enter();
  section.Enter();  // the same thread may enter again
  bool other_entered = true;
  // TryEnter from another thread must fail while this thread holds two levels. It must not block,
  // or the join would hang.
  std::thread([&] { other_entered = section.TryEnter(); }).join();
  EXPECT_FALSE(other_entered);
  section.Leave();
  section.Leave();
  std::thread([&] {
    other_entered = section.TryEnter();
    // Leaves only if it entered, so the section is never left one time too many.
    if (other_entered) section.Leave();
  }).join();
  EXPECT_TRUE(other_entered);
}

TEST(CriticalSectionTest, SerialisesIncrementsOfManyThreads) {
  CriticalSection section;
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        CriticalSectionGuard guard(section);
        ++counter;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // 4 threads times 10000 guarded increments must give exactly 40000, because an increment done
  // outside the section could be lost.
  EXPECT_EQ(counter, 40000);
}

// Threads that each hold the section two and three levels deep: only one is
// ever inside, and it leaves only when its last level is left.
TEST(CriticalSectionTest, NestedEntriesUnderContentionStayExclusive) {
  CriticalSection section;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        CriticalSectionGuard outer(section);
        // fetch_add returns the previous count, so any non-zero value means another thread was
        // already inside.
        if (inside.fetch_add(1) != 0) overlapped = true;
        {
          CriticalSectionGuard middle(section);
          if (section.TryEnter()) {  // the owner always gets in again
            ++counter;
            section.Leave();
          }
        }
        inside.fetch_sub(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  // 4 × 2000 = 8000 only if every nested TryEnter by the owner succeeded.
  EXPECT_EQ(counter, 8000);
}

TEST(VirtualMemoryTest, FreshReservationsAreAlignedZeroedWritableAndCounted) {
  // Emptying the cache first means no cached region can serve this reservation, and the counts
  // start from a known state.
  TrimRegionCache();
  const size_t before = LiveRegionCount();
  void* region = ReserveRegion(kReservationGranularity);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % kReservationGranularity, 0u);
  EXPECT_EQ(LiveRegionCount(), before + 1);
  auto* bytes = static_cast<unsigned char*>(region);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[kReservationGranularity - 1], 0);
  bytes[0] = 1;
  bytes[kReservationGranularity - 1] = 2;
  ReleaseRegion(region, kReservationGranularity);
  // The count drops back even though this region is parked in the cache, so cached regions do not
  // count as live.
  EXPECT_EQ(LiveRegionCount(), before);
}

TEST(VirtualMemoryTest, ReleasedRegionsAreReusedUpToTheCacheBound) {
  TrimRegionCache();
  void* first = ReserveRegion(kReservationGranularity);
  ReleaseRegion(first, kReservationGranularity);
  EXPECT_EQ(CachedRegionCount(), 1u);
  void* again = ReserveRegion(kReservationGranularity);
  EXPECT_EQ(again, first) << "the cached region serves the next reservation";
  EXPECT_EQ(CachedRegionCount(), 0u);
  static_cast<unsigned char*>(again)[100] = 7;  // still writable after reuse
  ReleaseRegion(again, kReservationGranularity);

  std::vector<void*> regions;
  // kMaxCachedRegions + 8 regions are reserved and then released. The cache keeps at most
  // kMaxCachedRegions and the other 8 go back to the system.
  for (size_t i = 0; i < kMaxCachedRegions + 8; ++i)
    regions.push_back(ReserveRegion(kReservationGranularity));
  for (void* region : regions) ReleaseRegion(region, kReservationGranularity);
  EXPECT_EQ(CachedRegionCount(), kMaxCachedRegions) << "the rest went back to the system";
  TrimRegionCache();
  EXPECT_EQ(CachedRegionCount(), 0u);
}

TEST(VirtualMemoryTest, LargerRegionsAreNeverCached) {
  TrimRegionCache();
  // A region four granularity units long skips the cache on release.
  void* region = ReserveRegion(4 * kReservationGranularity);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % kReservationGranularity, 0u);
  ReleaseRegion(region, 4 * kReservationGranularity);
  EXPECT_EQ(CachedRegionCount(), 0u);
}

TEST(VirtualMemoryTest, RefusesSizesOffTheGranularity) {
  // Both sizes return null; neither is rounded up to a valid size.
  EXPECT_EQ(ReserveRegion(0), nullptr);
  EXPECT_EQ(ReserveRegion(4096), nullptr);
}

TEST(DebugOutputTest, HandlerCapturesTextUntilRemoved) {
  std::string captured;
  // The context pointer is handed back to the handler, which lets the lambda reach the local
  // string.
  SetDebugOutputHandler([](const char* text, void* context) { *static_cast<std::string*>(context) += text; },
                        &captured);
  OutputDebugText("first ");
  // Null text is ignored: nothing is added between first and second.
  OutputDebugText(nullptr);
  OutputDebugText("second");
  SetDebugOutputHandler(nullptr, nullptr);
  OutputDebugText("dropped");
  EXPECT_EQ(captured, "first second");
}

}  // namespace
}  // namespace zun::platform
