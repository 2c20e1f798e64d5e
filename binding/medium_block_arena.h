// Blocks of one value heap too large for its block allocator and small
// enough to share a pool page: member leaves and element storage, which
// otherwise each cost a trip through general memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "binding/block_allocator.h"

namespace zun {

class BindingPagePool;

// Not thread-safe, like the heap it belongs to. Blocks are cut from pool
// pages in address order; a released block waits on the list of its size for
// the next block of that size, so pages stay with the heap until its tree
// ends (ReleaseAll). What a tree keeps aside that way is bounded by the most
// blocks of each size it ever held at once.
class MediumBlockArena {
 public:
  static constexpr size_t kGranule = 8;
  static constexpr size_t kSmallestBlock = BlockAllocator::kLargestBlock + 1;
  static constexpr size_t kLargestBlock = 1024;

  explicit MediumBlockArena(BindingPagePool& pool) : pool_(pool) {}
  ~MediumBlockArena() { ReleaseAll(); }
  MediumBlockArena(const MediumBlockArena&) = delete;
  MediumBlockArena& operator=(const MediumBlockArena&) = delete;

  // A block of kSmallestBlock to kLargestBlock bytes, aligned to 8. Throws
  // std::bad_alloc when the pool has no page to give.
  [[nodiscard]] void* Allocate(size_t size);
  // Gives back a block from Allocate with the same size.
  void Release(void* block, size_t size);
  // Ends every block at once and gives every page back to the pool.
  void ReleaseAll();

  [[nodiscard]] bool InUse() const { return liveBlocks_ != 0; }
  [[nodiscard]] size_t PageCount() const;

 private:
  struct PageHeader {
    PageHeader* next;
  };
  static constexpr size_t kPageHeaderSize = (sizeof(PageHeader) + kGranule - 1) / kGranule * kGranule;
  static constexpr size_t kListCount = kLargestBlock / kGranule + 1;

  [[nodiscard]] static constexpr size_t Rounded(size_t size) {
    return (size + kGranule - 1) & ~(kGranule - 1);
  }
  [[nodiscard]] void* AllocateSlow(size_t rounded);
  void PushFree(void* block, size_t rounded);

  BindingPagePool& pool_;
  // Index rounded size / kGranule: the first free block of that size, each
  // holding the next; made with the first block.
  std::unique_ptr<void*[]> freeLists_;
  PageHeader* pages_ = nullptr;
  unsigned char* cursor_ = nullptr;  // the untouched rest of the newest page
  unsigned char* end_ = nullptr;
  size_t liveBlocks_ = 0;
};

inline void* MediumBlockArena::Allocate(size_t size) {
  const size_t rounded = Rounded(size);
  if (freeLists_ != nullptr) {
    if (void* block = freeLists_[rounded / kGranule]) {
      void* next;
      std::memcpy(&next, block, sizeof(next));
      freeLists_[rounded / kGranule] = next;
      ++liveBlocks_;
      return block;
    }
    if (static_cast<size_t>(end_ - cursor_) >= rounded) {
      void* block = cursor_;
      cursor_ += rounded;
      ++liveBlocks_;
      return block;
    }
  }
  return AllocateSlow(rounded);
}

inline void MediumBlockArena::Release(void* block, size_t size) {
  PushFree(block, Rounded(size));
  --liveBlocks_;
}

inline void MediumBlockArena::PushFree(void* block, size_t rounded) {
  void* next = freeLists_[rounded / kGranule];
  std::memcpy(block, &next, sizeof(next));
  freeLists_[rounded / kGranule] = block;
}

}  // namespace zun
