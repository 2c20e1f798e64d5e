// Reservations from the system (platform/system_memory.h) with a bounded
// cache of released single-granule regions.
#include "platform/virtual_memory.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/critical_section.h"
#include "platform/system_memory.h"

namespace zun::platform {

namespace {

std::atomic<size_t> live_regions{0};

// Only single-granule regions are cached: they are what the value heap uses.
class RegionCache {
 public:
  void* Take() {
    CriticalSectionGuard lock(mutex_);
    return count_ == 0 ? nullptr : regions_[--count_];
  }

  bool Put(void* region) {
    CriticalSectionGuard lock(mutex_);
    if (count_ == regions_.size()) return false;
    regions_[count_++] = region;
    return true;
  }

  size_t Count() {
    CriticalSectionGuard lock(mutex_);
    return count_;
  }

  void Trim() {
    CriticalSectionGuard lock(mutex_);
    while (count_ != 0) ReleaseSystemRegion(regions_[--count_], kReservationGranularity);
  }

 private:
  CriticalSection mutex_;
  std::array<void*, kMaxCachedRegions> regions_{};
  size_t count_ = 0;
};

// Set once the module unloads (or the process exits): from then on released
// regions go straight back to the system, since nothing will take them again.
std::atomic<bool> unloading{false};

// Created on first use, so that it outlives every static user; freed when
// the module unloads, so that load and unload cycles leave nothing behind.
std::atomic<RegionCache*> cache{nullptr};

RegionCache& Cache() {
  RegionCache* current = cache.load(std::memory_order_acquire);
  if (current != nullptr) return *current;
  auto fresh = std::make_unique<RegionCache>();
  // Two threads may get here at once: the first to publish its cache wins.
  if (!cache.compare_exchange_strong(current, fresh.get(), std::memory_order_acq_rel)) return *current;
  return *fresh.release();
}

}  // namespace

void* ReserveRegion(size_t size) {
  if (size == 0 || size % kReservationGranularity != 0) return nullptr;
  void* region = size == kReservationGranularity ? Cache().Take() : nullptr;
  if (region == nullptr) region = ReserveSystemRegion(size);
  if (region != nullptr) live_regions.fetch_add(1, std::memory_order_relaxed);
  return region;
}

void ReleaseRegion(void* base, size_t size) {
  if (base == nullptr) return;
  live_regions.fetch_sub(1, std::memory_order_relaxed);
  // Advising the system to drop a cached region's pages costs as much as
  // releasing it (a translation flush, then faults on reuse), so cached
  // regions stay resident; the bound keeps that to a few megabytes.
  if (size == kReservationGranularity && !unloading.load(std::memory_order_relaxed) && Cache().Put(base))
    return;
  ReleaseSystemRegion(base, size);
}

size_t LiveRegionCount() { return live_regions.load(std::memory_order_relaxed); }

namespace {

// Cached regions are mapped memory of their own: a module unloaded and loaded
// again would otherwise leave them behind each time.
struct ReleaseCacheAtUnload {
  ReleaseCacheAtUnload() = default;
  ReleaseCacheAtUnload(const ReleaseCacheAtUnload&) = delete;
  ReleaseCacheAtUnload& operator=(const ReleaseCacheAtUnload&) = delete;
  ~ReleaseCacheAtUnload() {
    unloading.store(true, std::memory_order_relaxed);
    // From here on nothing is put in a cache any more.
    RegionCache* last = cache.exchange(nullptr, std::memory_order_acq_rel);
    if (last == nullptr) return;
    last->Trim();
    delete last;
  }
};
ReleaseCacheAtUnload releaseCacheAtUnload;

}  // namespace

size_t CachedRegionCount() { return Cache().Count(); }

void TrimRegionCache() { Cache().Trim(); }

}  // namespace zun::platform
