// The medium block arena: blocks cut from pool pages, reuse by size, the rest
// of a page kept for smaller blocks, and every page back to the pool at once;
// and the heap routing member leaves and element storage through it.
#include "binding/medium_block_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "binding/binding_property.h"
#include "binding/page_pool.h"
#include "platform/virtual_memory.h"

namespace zun {
namespace {

uintptr_t Address(const void* block) { return reinterpret_cast<uintptr_t>(block); }

TEST(MediumBlockArenaTest, BlocksAreDisjointAlignedAndKeepTheirBytes) {
  BindingPagePool pool;
  MediumBlockArena arena(pool);
  std::vector<std::pair<unsigned char*, size_t>> blocks;
  for (size_t size = MediumBlockArena::kSmallestBlock; size <= MediumBlockArena::kLargestBlock; size += 37) {
    auto* block = static_cast<unsigned char*>(arena.Allocate(size));
    EXPECT_EQ(Address(block) % 8, 0u) << size;
    std::memset(block, static_cast<int>(size & 0xFF), size);
    blocks.emplace_back(block, size);
  }
  for (const auto& [block, size] : blocks) {
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(block[i], static_cast<unsigned char>(size & 0xFF)) << size;
  }
  EXPECT_TRUE(arena.InUse());
  for (const auto& [block, size] : blocks) arena.Release(block, size);
  EXPECT_FALSE(arena.InUse());
  arena.ReleaseAll();
  EXPECT_EQ(pool.ReservationCount(), 0u) << "every page went back";
}

TEST(MediumBlockArenaTest, ReleasedBlockIsTakenAgainByTheNextBlockOfItsSize) {
  BindingPagePool pool;
  MediumBlockArena arena(pool);
  void* first = arena.Allocate(200);
  void* second = arena.Allocate(200);
  arena.Release(first, 200);
  EXPECT_NE(arena.Allocate(300), first) << "another size does not take it";
  EXPECT_EQ(arena.Allocate(197), first) << "sizes that round alike share blocks";
  EXPECT_NE(arena.Allocate(200), second);
}

// A page has room for four blocks of 1000 bytes; the rest of it serves a
// smaller block once the fifth needs a new page.
TEST(MediumBlockArenaTest, RestOfAFullPageServesSmallerBlocks) {
  BindingPagePool pool;
  MediumBlockArena arena(pool);
  std::set<uintptr_t> firstPage;
  for (int i = 0; i < 4; ++i) firstPage.insert(Address(arena.Allocate(1000)) / BindingPagePool::kPageSize);
  EXPECT_EQ(firstPage.size(), 1u);
  EXPECT_EQ(arena.PageCount(), 1u);
  (void)arena.Allocate(1000);
  EXPECT_EQ(arena.PageCount(), 2u);
  const size_t rest = BindingPagePool::kPageSize - 4 * 1000 - 8;
  EXPECT_EQ(Address(arena.Allocate(rest)) / BindingPagePool::kPageSize, *firstPage.begin());
  EXPECT_EQ(arena.PageCount(), 2u);
}

TEST(MediumBlockArenaTest, ReleaseAllGivesEveryPageBackAndStartsAgain) {
  BindingPagePool pool;
  MediumBlockArena arena(pool);
  for (int i = 0; i < 200; ++i) (void)arena.Allocate(512);  // seven to a page
  EXPECT_GT(pool.ReservationCount(), 1u);
  arena.ReleaseAll();
  EXPECT_EQ(arena.PageCount(), 0u);
  EXPECT_EQ(pool.ReservationCount(), 0u);
  EXPECT_FALSE(arena.InUse());
  (void)arena.Allocate(512);
  EXPECT_EQ(arena.PageCount(), 1u);
}

// Leaves of more than a few members and element storage of more than a few
// elements are medium blocks; a tree that goes leaves none in use, and its
// heap, kept as a spare or not, holds no page.
TEST(MediumBlockArenaTest, HeapKeepsLeavesAndElementStorageInTheArena) {
  const size_t regionsBefore = platform::LiveRegionCount();
  {
    BindingProperty root;
    BindingProperty& list = root.Member("list");
    for (int i = 0; i < 20; ++i) list.Append().SetSigned(i);
    BindingProperty& record = root.Member("record");
    for (int i = 0; i < 20; ++i) record.Member("m" + std::to_string(i)).SetSigned(i);
    EXPECT_TRUE(root.Heap()->MediumBlocks().InUse());
    record.Reset();
    list.Reset();
    EXPECT_FALSE(root.Heap()->MediumBlocks().InUse());
    EXPECT_GT(root.Heap()->MediumBlocks().PageCount(), 0u) << "pages stay with the tree";
  }
  EXPECT_EQ(platform::LiveRegionCount(), regionsBefore);

  BindingPagePool pool;
  BindingHeap heap(pool);
  void* block = heap.AllocateBlock(MediumBlockArena::kLargestBlock);
  EXPECT_EQ(pool.ReservationCount(), 1u);
  heap.ReleaseBlock(block, MediumBlockArena::kLargestBlock);
  heap.ReleaseTree();
  EXPECT_EQ(pool.ReservationCount(), 0u);
}

}  // namespace
}  // namespace zun
