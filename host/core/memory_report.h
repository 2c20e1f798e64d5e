// A plugin's memory statistics as JSON (GET /_host/memory):
//   {"plugin", "peakLiveBytes", "liveAllocationsAtPeak", "bytesAllocated",
//    "allocations", "bytesFreed", "frees", "liveBytes", "liveAllocations"}
// the six counters as the plugin reports them, and what is live now.
#pragma once

#include <cstdint>

#include "boundary/plugin_callbacks.h"
#include "host/core/flat_json.h"

namespace zun::host {

class LoadedPlugin;

struct MemoryCounters {
  uint64_t peakLiveBytes = 0;
  uint64_t liveAllocationsAtPeak = 0;
  uint64_t bytesAllocated = 0;
  uint64_t allocations = 0;
  uint64_t bytesFreed = 0;
  uint64_t frees = 0;
};

// Words 0-11 of the record, six 64-bit counters, low word first.
[[nodiscard]] MemoryCounters ReadMemoryCounters(const PluginMemoryStats& stats);

void WriteMemoryJson(JsonWriter& writer, const LoadedPlugin& plugin);

}  // namespace zun::host
