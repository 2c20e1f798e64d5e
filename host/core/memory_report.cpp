// Memory statistics as JSON.
#include "host/core/memory_report.h"

#include "host/core/plugin_module.h"

namespace zun::host {

namespace {
// Counter i sits in words 2i (low) and 2i+1 (high); widening to 64 bits before the shift keeps the
// high word, so words 0x10 and 0x1 give 0x100000010.
uint64_t Counter(const PluginMemoryStats& stats, unsigned index) {
  return uint64_t{stats.words[2 * index]} | (uint64_t{stats.words[2 * index + 1]} << 32);
}

void Number(JsonWriter& writer, const char* name, uint64_t value) {
  writer.Key(name);
  writer.Uint64(value);
}
}  // namespace

MemoryCounters ReadMemoryCounters(const PluginMemoryStats& stats) {
  // The six counters, in record order, fill the struct's fields in declaration order.
  return MemoryCounters{Counter(stats, 0), Counter(stats, 1), Counter(stats, 2),
                        Counter(stats, 3), Counter(stats, 4), Counter(stats, 5)};
}

void WriteMemoryJson(JsonWriter& writer, const LoadedPlugin& plugin) {
  const MemoryCounters counters = ReadMemoryCounters(plugin.MemoryStats());
  writer.StartObject();
  writer.Key("plugin");
  writer.String(plugin.Name().c_str());
  Number(writer, "peakLiveBytes", counters.peakLiveBytes);
  Number(writer, "liveAllocationsAtPeak", counters.liveAllocationsAtPeak);
  Number(writer, "bytesAllocated", counters.bytesAllocated);
  Number(writer, "allocations", counters.allocations);
  Number(writer, "bytesFreed", counters.bytesFreed);
  Number(writer, "frees", counters.frees);
  // Live values are derived here, not reported: 1000 bytes allocated and 400 freed give 600 live
  // bytes.
  Number(writer, "liveBytes", counters.bytesAllocated - counters.bytesFreed);
  Number(writer, "liveAllocations", counters.allocations - counters.frees);
  writer.EndObject();
}

}  // namespace zun::host
