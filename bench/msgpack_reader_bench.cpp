// The MessagePack reader against msgpack-c's msgpack::unpack (which builds its
// own object tree in a zone) on the standard documents, in one run. Prints
// MB/s (10^6 bytes), the ratio, and the bytes each tree holds per input byte.
//
// A third row, TextInterning, is a floor rather than a reader: it only
// interns every text of the document (member names and strings) into a
// fresh tree heap, as any tree of values must, and builds nothing else.
#define MSGPACK_NO_BOOST
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <msgpack.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bench_documents.h"
#include "bench/bench_summary.h"
#include "binding/binding_heap.h"
#include "formats/msgpack_reader.h"

namespace {

const char* const kDocuments[] = {"twitter.msgpack", "citm_catalog.msgpack", "canada.msgpack"};
const char* const kReaders[] = {"DeserializeMessagePack", "MsgpackUnpack", "TextInterning"};

zun::BindingResult ParseOurs(const std::string& body) {
  zun::MessagePackReadResult read = zun::DeserializeMessagePack(reinterpret_cast<const uint8_t*>(body.data()),
                                                                static_cast<uint32_t>(body.size()));
  if (!read.result.Ok() || read.consumed != body.size()) std::abort();
  return std::move(read.result);
}

msgpack::object_handle ParseMsgpackC(const std::string& body) {
  return msgpack::unpack(body.data(), body.size());
}

// Every member name and string of `object`, in document order.
void CollectTexts(const msgpack::object& object, std::vector<std::string_view>& texts) {
  switch (object.type) {
    case msgpack::type::STR:
      texts.emplace_back(object.via.str.ptr, object.via.str.size);
      break;
    case msgpack::type::ARRAY:
      for (uint32_t i = 0; i < object.via.array.size; ++i) CollectTexts(object.via.array.ptr[i], texts);
      break;
    case msgpack::type::MAP:
      for (uint32_t i = 0; i < object.via.map.size; ++i) {
        CollectTexts(object.via.map.ptr[i].key, texts);
        CollectTexts(object.via.map.ptr[i].val, texts);
      }
      break;
    default:
      break;
  }
}

// The texts of a document, pointing into msgpack-c's tree, which is kept.
const std::vector<std::string_view>& DocumentTexts(const std::string& document) {
  static std::map<std::string, std::pair<msgpack::object_handle, std::vector<std::string_view>>> texts;
  auto [at, inserted] = texts.try_emplace(document);
  if (inserted) {
    at->second.first = ParseMsgpackC(zun::bench::Document(document));
    CollectTexts(at->second.first.get(), at->second.second);
  }
  return at->second.second;
}

// Interns the texts into a fresh heap and frees it as a tree's root would.
void InternTexts(const std::vector<std::string_view>& texts) {
  zun::BindingHeap* heap = zun::BindingHeap::Create();
  for (const std::string_view text : texts) benchmark::DoNotOptimize(heap->Intern(text));
  heap->ReleaseTree();
  zun::BindingHeap::Destroy(heap);
}

struct Figures {
  double heldPerInputByte = 0;
};
std::map<std::string, std::map<std::string, Figures>> gFigures;  // document -> reader -> figures

template <typename Parse>
void Measure(benchmark::State& state, const std::string& document, const char* reader, Parse parse) {
  const std::string& body = zun::bench::Document(document);
  for (auto _ : state) {
    auto tree = parse(body);
    benchmark::DoNotOptimize(&tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
  gFigures[document][reader].heldPerInputByte =
      zun::bench::HeldPerInputByte(body.size(), [&] { return parse(body); });
  state.counters["held_per_input_byte"] = gFigures[document][reader].heldPerInputByte;
}

}  // namespace

namespace zun::bench {

// Warm general memory for every library alike, then one benchmark per reader
// and document.
void RegisterBenchmarks() {
  KeepFreedMemory();
  for (const char* document : kDocuments) {
    const std::string name = document;
    benchmark::RegisterBenchmark(
        ("DeserializeMessagePack/" + name).c_str(),
        [name](benchmark::State& state) { Measure(state, name, "DeserializeMessagePack", ParseOurs); })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", zun::bench::Fastest);
    benchmark::RegisterBenchmark(
        ("MsgpackUnpack/" + name).c_str(),
        [name](benchmark::State& state) { Measure(state, name, "MsgpackUnpack", ParseMsgpackC); })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", zun::bench::Fastest);
    benchmark::RegisterBenchmark(("TextInterning/" + name).c_str(),
                                 [name](benchmark::State& state) {
                                   const std::vector<std::string_view>& texts = DocumentTexts(name);
                                   for (auto _ : state) InternTexts(texts);
                                   state.SetBytesProcessed(static_cast<int64_t>(
                                       state.iterations() * zun::bench::Document(name).size()));
                                   state.counters["texts"] = static_cast<double>(texts.size());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", zun::bench::Fastest);
  }
}

void PrintSummary(const SummaryTimes& times) {
  std::printf("\n%-22s %-24s %9s %14s %14s\n", "document", "reader", "MB/s", "vs unpack", "held/input B");
  for (const char* document : kDocuments) {
    auto& byReader = gFigures[document];
    const double size = static_cast<double>(Document(document).size());
    const double unpackSeconds = times.Seconds(std::string("MsgpackUnpack/") + document);
    for (const char* reader : kReaders) {
      const double seconds = times.Seconds(std::string(reader) + "/" + document);
      if (seconds == 0) continue;
      std::printf("%-22s %-24s %9.0f %13.2fx ", document, reader, size / seconds / 1e6,
                  unpackSeconds / seconds);
      // The interning floor keeps no tree to weigh.
      if (byReader[reader].heldPerInputByte > 0) {
        std::printf("%14.2f\n", byReader[reader].heldPerInputByte);
      } else {
        std::printf("%14s\n", "-");
      }
    }
  }
  std::printf(
      "(ratio: msgpack::unpack's time / this reader's time, higher is faster;\n"
      " TextInterning only interns the document's texts: no tree that interns them can be faster)\n");
}

}  // namespace zun::bench
