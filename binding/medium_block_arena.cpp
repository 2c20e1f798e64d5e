// Medium blocks: a new pool page when the newest one has no room left, and
// all pages back to the pool at once.
#include "binding/medium_block_arena.h"

#include <algorithm>

#include "binding/page_pool.h"

namespace zun {

static_assert(MediumBlockArena::kLargestBlock + MediumBlockArena::kGranule <= BindingPagePool::kPageSize / 2,
              "a page holds at least two of the largest blocks");

// The rest of the newest page is too small for this block: it goes to the
// list of its own size when a medium block fits it, and a new page is cut.
void* MediumBlockArena::AllocateSlow(size_t rounded) {
  if (freeLists_ == nullptr) freeLists_ = std::make_unique<void*[]>(kListCount);
  auto* page = static_cast<PageHeader*>(pool_.TakePage());
  const auto rest = static_cast<size_t>(end_ - cursor_);
  if (rest >= kSmallestBlock) PushFree(cursor_, rest);
  page->next = pages_;
  pages_ = page;
  cursor_ = reinterpret_cast<unsigned char*>(page) + kPageHeaderSize;
  end_ = reinterpret_cast<unsigned char*>(page) + BindingPagePool::kPageSize;
  void* block = cursor_;
  cursor_ += rounded;
  ++liveBlocks_;
  return block;
}

void MediumBlockArena::ReleaseAll() {
  while (pages_ != nullptr) {
    PageHeader* page = pages_;
    pages_ = page->next;
    pool_.ReturnPage(page);
  }
  if (freeLists_ != nullptr) std::fill_n(freeLists_.get(), kListCount, nullptr);
  cursor_ = nullptr;
  end_ = nullptr;
  liveBlocks_ = 0;
}

size_t MediumBlockArena::PageCount() const {
  size_t count = 0;
  for (const PageHeader* page = pages_; page != nullptr; page = page->next) ++count;
  return count;
}

}  // namespace zun
