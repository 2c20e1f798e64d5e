// The heap's size classes: capacities of embedded and pool pages, pages
// leaving and rejoining their class list, and pages going back to the pool.
#include "binding/block_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "binding/page_pool.h"

namespace zun {
namespace {

// Tests a size-class block allocator. It serves each class first from a small page embedded in
// itself, then from 4 KiB pages taken from a BindingPagePool. A page that fills up leaves its
// class list and rejoins at the head when one of its blocks is freed. An emptied pool page goes
// back to the pool, and its reservation goes back once no page of it is in use, while the embedded
// page stays listed. kNarrowPointers picks the capacities that fit the smaller header of 32-bit
// builds.
constexpr bool kNarrowPointers = sizeof(void*) == 4;

// The rows fit the page size divided by the block size, less the slots the header overlaps. For
// 12-byte blocks, 4096/12 gives 341 slots, and the first two cover a 16- or 24-byte header,
// leaving 339. Likewise 144/12 gives 12, leaving 10.
struct CapacityRow {
  size_t blockSize;
  size_t embedded;  // slots of the 144-byte page
  size_t pooled;    // slots of a 4 KiB page
};

// Pages begin with a 16-byte header on the 32-bit production build and a
// 24-byte one where pointers are 8 bytes wide.
const CapacityRow kCapacities[] = {
    {4, kNarrowPointers ? 32u : 30u, kNarrowPointers ? 1020u : 1018u},
    {8, kNarrowPointers ? 16u : 15u, kNarrowPointers ? 510u : 509u},
    {12, 10, 339},
    {40, 2, 101},
    {72, 1, 55},
};

class BlockAllocatorTest : public ::testing::Test {
 protected:
  BindingPagePool pool_;
};

TEST_F(BlockAllocatorTest, EmbeddedAndPoolPagesHoldTheirSlotCounts) {
  for (const CapacityRow& row : kCapacities) {
    SCOPED_TRACE(row.blockSize);
    EXPECT_EQ(BlockAllocator::SlotCount(row.blockSize, BlockAllocator::kEmbeddedPageSize), row.embedded);
    EXPECT_EQ(BlockAllocator::SlotCount(row.blockSize, BindingPagePool::kPageSize), row.pooled);

    BlockAllocator blocks(pool_);
    std::vector<void*> taken;
    for (size_t i = 0; i < row.embedded; ++i) taken.push_back(blocks.Allocate(row.blockSize));
    EXPECT_EQ(pool_.ReservationCount(), 0u) << "the embedded page alone serves the first blocks";

    for (size_t i = 0; i < row.pooled; ++i) taken.push_back(blocks.Allocate(row.blockSize));
    // Filling one pool page takes a single reservation of kPagesPerReservation pages and uses one
    // of them.
    EXPECT_EQ(pool_.FreePageCount(), BindingPagePool::kPagesPerReservation - 1);

    taken.push_back(blocks.Allocate(row.blockSize));
    EXPECT_EQ(pool_.FreePageCount(), BindingPagePool::kPagesPerReservation - 2)
        << "a full pool page makes the class take another";
    EXPECT_EQ(blocks.UsedBlockCount(row.blockSize), taken.size());

    // Releasing every block empties each pool page, and a reservation with no used page goes back,
    // so the count returns to 0.
    for (void* block : taken) blocks.Release(block, row.blockSize);
    EXPECT_EQ(blocks.UsedBlockCount(row.blockSize), 0u);
    EXPECT_EQ(pool_.ReservationCount(), 0u);
  }
}

TEST_F(BlockAllocatorTest, BlocksLieAtTheirSlotsAndSizesRoundUp) {
  BlockAllocator blocks(pool_);
  // Size 10 rounds up to the 12-byte class, so the two blocks sit in adjacent 12-byte slots.
  auto* first = static_cast<unsigned char*>(blocks.Allocate(10));  // the 12-byte class
  auto* second = static_cast<unsigned char*>(blocks.Allocate(12));
  EXPECT_EQ(second - first, 12);
  blocks.Release(second, 12);
  blocks.Release(first, 10);
  EXPECT_EQ(blocks.Allocate(12), first) << "the lowest free slot is reused first";
}

TEST_F(BlockAllocatorTest, EleventhTwelveByteBlockComesFromAPoolPageThatGoesBack) {
  BlockAllocator blocks(pool_);
  std::vector<void*> embedded;
  for (int i = 0; i < 10; ++i) embedded.push_back(blocks.Allocate(12));
  EXPECT_EQ(pool_.ReservationCount(), 0u);

  void* eleventh = blocks.Allocate(12);
  EXPECT_EQ(pool_.ReservationCount(), 1u);
  // Slots lie at multiples of the block size from the page start, so the first usable slot is at
  // offset FirstSlot(12) * 12.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(eleventh) % BindingPagePool::kPageSize,
            BlockAllocator::FirstSlot(12) * 12);

  blocks.Release(eleventh, 12);
  EXPECT_EQ(pool_.ReservationCount(), 0u) << "the empty page and then its reservation went back";
  for (void* block : embedded) blocks.Release(block, 12);
}

TEST_F(BlockAllocatorTest, FullPageRejoinsAtTheHeadWhenABlockIsReleased) {
  BlockAllocator blocks(pool_);
  constexpr size_t kSize = 40;
  std::vector<void*> taken;
  // The 40-byte class holds 2 blocks in its embedded page and 101 in a pool page, so 103 blocks
  // fill both.
  for (size_t i = 0; i < 2 + 101; ++i) taken.push_back(blocks.Allocate(kSize));  // embedded + one pool page
  EXPECT_EQ(blocks.ListedPageCount(kSize), 0u) << "full pages leave the class list";

  void* onSecondPage = blocks.Allocate(kSize);
  EXPECT_EQ(blocks.ListedPageCount(kSize), 1u);

  void* fromFullPage = taken[50];
  blocks.Release(fromFullPage, kSize);
  // Freeing one block from the full pool page puts that page back on the list, ahead of the second
  // page, which still has room.
  EXPECT_EQ(blocks.ListedPageCount(kSize), 2u);
  EXPECT_EQ(blocks.Allocate(kSize), fromFullPage) << "the page that regained room is at the head";

  for (void* block : taken) blocks.Release(block, kSize);
  blocks.Release(onSecondPage, kSize);
  EXPECT_EQ(pool_.ReservationCount(), 0u);
}

TEST_F(BlockAllocatorTest, EmbeddedPageStaysWithItsClassWhenEmptied) {
  BlockAllocator blocks(pool_);
  void* block = blocks.Allocate(72);
  blocks.Release(block, 72);
  EXPECT_EQ(blocks.ListedPageCount(72), 1u);
  // The emptied embedded page is still the one the class serves from, so the same block comes
  // back.
  EXPECT_EQ(blocks.Allocate(72), block);
  blocks.Release(block, 72);
}

// Random allocation and release over every class, each live block filled
// with its own byte: an overlap or a slot handed out twice shows as a
// changed byte.
TEST_F(BlockAllocatorTest, RandomTrafficNeverHandsOutOverlappingBlocks) {
  struct Live {
    unsigned char* bytes;
    size_t size;
    unsigned char mark;
  };
  BlockAllocator blocks(pool_);
  std::mt19937 random(42);
  std::vector<Live> live;
  for (int step = 0; step < 40000; ++step) {
    // On average two steps in three allocate, so the live set grows and pages fill, empty and
    // refill over the run.
    if (live.empty() || random() % 3 != 0) {
      const size_t size = 1 + random() % BlockAllocator::kLargestBlock;
      auto* bytes = static_cast<unsigned char*>(blocks.Allocate(size));
      const auto mark = static_cast<unsigned char>(random());
      std::memset(bytes, mark, size);
      live.push_back({bytes, size, mark});
    } else {
      const size_t index = random() % live.size();
      const Live victim = live[index];
      for (size_t i = 0; i < victim.size; ++i) ASSERT_EQ(victim.bytes[i], victim.mark) << "step " << step;
      blocks.Release(victim.bytes, victim.size);
      // Moving the last entry into the hole makes removal constant-time; the order of live blocks
      // does not matter.
      live[index] = live.back();
      live.pop_back();
    }
  }
  for (const Live& block : live) {
    ASSERT_EQ(block.bytes[0], block.mark);
    blocks.Release(block.bytes, block.size);
  }
  EXPECT_EQ(pool_.ReservationCount(), 0u);
}

// After mixed traffic (full pages, pages that regained room, emptied
// embedded pages) every page goes back at once, and the allocator starts
// again as a fresh one: embedded slots first, no block handed out twice.
TEST_F(BlockAllocatorTest, ReleaseAllReturnsEveryPageAndStartsAfresh) {
  BlockAllocator blocks(pool_);
  std::mt19937 random(7);
  std::vector<std::pair<void*, size_t>> live;
  for (int step = 0; step < 20000; ++step) {
    if (live.empty() || random() % 4 != 0) {
      const size_t size = 1 + random() % BlockAllocator::kLargestBlock;
      live.emplace_back(blocks.Allocate(size), size);
    } else {
      const size_t index = random() % live.size();
      blocks.Release(live[index].first, live[index].second);
      live[index] = live.back();
      live.pop_back();
    }
  }
  // More than one reservation must be live, so that ReleaseAll is exercised across reservations.
  ASSERT_GT(pool_.ReservationCount(), 1u);

  blocks.ReleaseAll();
  EXPECT_EQ(pool_.ReservationCount(), 0u) << "every pool page went back";
  EXPECT_FALSE(blocks.InUse());
  for (const CapacityRow& row : kCapacities) {
    EXPECT_EQ(blocks.ListedPageCount(row.blockSize), 1u)
        << "only the embedded page is listed, " << row.blockSize;
  }

  // A second round hands out the embedded slots, then pool pages, without
  // overlap.
  std::vector<unsigned char*> again;
  // kCapacities[3] is the 40-byte row: 2 embedded, 101 pooled and one more make 104 blocks, which
  // need a second pool page from the same reservation.
  for (size_t i = 0; i < kCapacities[3].embedded + kCapacities[3].pooled + 1; ++i) {
    auto* bytes = static_cast<unsigned char*>(blocks.Allocate(40));
    std::memset(bytes, static_cast<int>(i), 40);
    again.push_back(bytes);
  }
  EXPECT_EQ(pool_.ReservationCount(), 1u);
  // Byte 39 is the last of each block, so an overlap with the next block's fill would show here.
  for (size_t i = 0; i < again.size(); ++i) ASSERT_EQ(again[i][39], static_cast<unsigned char>(i)) << i;
  for (unsigned char* bytes : again) blocks.Release(bytes, 40);
  EXPECT_EQ(pool_.ReservationCount(), 0u);
}

TEST_F(BlockAllocatorTest, BlocksOfEightByteMultiplesAreEightByteAligned) {
  BlockAllocator blocks(pool_);
  std::vector<std::pair<void*, size_t>> taken;
  // Sixty blocks per size are more than any embedded page in the table holds, so pool-page slots
  // are checked as well.
  for (size_t size = 8; size <= BlockAllocator::kLargestBlock; size += 8) {
    for (int i = 0; i < 60; ++i) {
      void* block = blocks.Allocate(size);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u) << size;
      taken.emplace_back(block, size);
    }
  }
  for (auto [block, size] : taken) blocks.Release(block, size);
}

}  // namespace
}  // namespace zun
