// The arena of one value tree: the intern table of its texts, the block
// allocator of its container headers, enum payloads and member values, and
// the medium blocks of its member leaves and element storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "binding/block_allocator.h"
#include "binding/interned_string.h"
#include "binding/medium_block_arena.h"
#include "binding/recent_member_names.h"

namespace zun {

class BindingPagePool;

// Owned by the root of a tree and used by one thread at a time.
class BindingHeap {
 public:
  BindingHeap();
  explicit BindingHeap(BindingPagePool& pool);
  ~BindingHeap();
  BindingHeap(const BindingHeap&) = delete;
  // A heap over the process pool for a new tree: the calling thread's spare
  // heap when it has one, else a new one.
  [[nodiscard]] static BindingHeap* Create();
  // Ends a tree's heap (null is ignored). An emptied heap over the process
  // pool becomes the thread's spare if it has none; otherwise it is deleted.
  static void Destroy(BindingHeap* heap);
  // As Destroy, for a heap whose tree ReleaseTree has just ended: nothing
  // in it is in use, so only where it goes is decided.
  static void DestroyReleased(BindingHeap* heap);
  BindingHeap& operator=(const BindingHeap&) = delete;

  // The record of `text` (taken as given, NULs included), counted once more.
  // The empty text gives the shared empty record. Copies nothing on a hit.
  [[nodiscard]] const InternedString* Intern(std::string_view text);
  // Member names recur across the structures of a tree: the heap lists
  // those met of late (see RecentMemberNames). The entry of `name` (whose
  // OrderPrefix is `prefix`), no count taken; null when not listed.
  [[nodiscard]] RecentMemberNames::Entry* RecentName(std::string_view name, uint64_t prefix) {
    return recentNames_.Find(name, prefix);
  }
  // Whether member names go through the list: once it exists, or once
  // enough names have been met to make it.
  [[nodiscard]] bool ListsRecentNames() { return recentNames_.Lists(); }
  // Lists `record`, a record of this heap; the entry, or null if it cannot
  // be listed.
  [[nodiscard]] RecentMemberNames::Entry* ListRecentName(const InternedString* record) {
    // Records are created mutable by this heap; callers only hold const views.
    return record == &kEmptyInternedString ? nullptr : recentNames_.List(const_cast<InternedString*>(record));
  }
  // One more count of a record of this heap (or of the empty record).
  const InternedString* Retain(const InternedString* record) {
    if (record != &kEmptyInternedString) ++const_cast<InternedString*>(record)->refCount;
    return record;
  }
  // Gives back one count; the record is freed when its count reaches 0.
  void Release(const InternedString* record);
  // The record of `text` if the table holds one; no count is taken.
  [[nodiscard]] const InternedString* FindInterned(std::string_view text) const;
  [[nodiscard]] size_t InternedCount() const { return count_; }

  // Blocks up to BlockAllocator::kLargestBlock come from the block allocator,
  // those up to MediumBlockArena::kLargestBlock from the medium arena, larger
  // ones from general memory, chained so that the heap can free them all at
  // once.
  [[nodiscard]] void* AllocateBlock(size_t size) {
    if (size <= BlockAllocator::kLargestBlock) return blocks_.Allocate(size);
    return size <= MediumBlockArena::kLargestBlock ? medium_.Allocate(size) : AllocateLarge(size);
  }
  void ReleaseBlock(void* block, size_t size) {
    if (size <= BlockAllocator::kLargestBlock) {
      blocks_.Release(block, size);
    } else if (size <= MediumBlockArena::kLargestBlock) {
      medium_.Release(block, size);
    } else {
      ReleaseLarge(block);
    }
  }

  // Blobs keep their bytes in vectors of their own, which only the values
  // holding them can free: the heap counts them to know whether its whole
  // tree may go without visiting the values.
  void BlobCreated() { ++blobs_; }
  void BlobDestroyed() { --blobs_; }
  // Whether ReleaseTree may end the tree: no value holds memory of its own.
  [[nodiscard]] bool CanReleaseTree() const { return blobs_ == 0; }
  // Ends every value of the tree at once, for a root that goes with its
  // heap: frees every record, block and large block without visiting the
  // values, which must not be touched afterwards. Requires CanReleaseTree.
  void ReleaseTree();
  [[nodiscard]] BlockAllocator& Blocks() { return blocks_; }
  [[nodiscard]] const BlockAllocator& Blocks() const { return blocks_; }
  [[nodiscard]] const MediumBlockArena& MediumBlocks() const { return medium_; }

 private:
  // An emptied heap that holds no pool page: the thread's spare, or deleted.
  static void KeepAsSpare(BindingHeap* heap);
  // A slot keeps its record's table hash beside the pointer (null when
  // free), so that probing past other texts and rehashing read no record.
  struct Slot {
    InternedString* record;
    uint32_t tableHash;
  };
  // In front of every large block. 16 bytes keep the block as aligned as
  // general memory is.
  struct alignas(16) LargeHeader {
    LargeHeader* previous;
    LargeHeader* next;
  };

  static constexpr size_t kInitialSlots = 8;
  // Largest table a spare heap keeps for its next tree (all slots free).
  static constexpr size_t kSpareSlots = 256;

  // The slot that holds `text`, or the empty slot that ends its probe run.
  [[nodiscard]] size_t Locate(std::string_view text, uint32_t tableHash) const;
  [[nodiscard]] InternedString* Insert(size_t slot, std::string_view text, uint32_t tableHash);
  void RemoveSlot(size_t slot);
  void Grow();
  [[nodiscard]] void* AllocateLarge(size_t size);
  void ReleaseLarge(void* block);
  void FreeLargeBlocks();

  BlockAllocator blocks_;
  MediumBlockArena medium_;
  Slot* slots_ = nullptr;
  size_t slotCount_ = 0;  // 0 or a power of two
  size_t count_ = 0;
  LargeHeader* large_ = nullptr;  // every large block, newest first
  size_t blobs_ = 0;
  RecentMemberNames recentNames_;
};

}  // namespace zun
