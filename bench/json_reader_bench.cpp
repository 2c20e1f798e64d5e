// The JSON reader against RapidJSON on the standard documents, in one run:
// its Document::Parse (same tokenizer, a DOM of its own) and its SAX reader
// with a handler that does nothing (the floor any reader on that tokenizer
// can reach). Prints MB/s (10^6 bytes), the ratios, and the bytes each tree
// holds per input byte.
//
// A fourth row, RapidJsonSaxInterning, is a floor rather than a reader: the
// same SAX reader with a handler that only interns every member name and
// string into a fresh tree heap, as any tree of values must, and builds
// nothing else.
#include "formats/rapidjson_config.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_documents.h"
#include "bench/bench_summary.h"
#include "binding/binding_heap.h"
#include "formats/json_reader.h"

namespace {

const char* const kDocuments[] = {"twitter.json", "citm_catalog.json", "canada.json"};
const char* const kReaders[] = {"DeserializeJson", "RapidJsonDocument", "RapidJsonSaxNull",
                                "RapidJsonSaxInterning"};

zun::BindingResult ParseOurs(const std::string& text) {
  zun::BindingResult result = zun::DeserializeJson(text.c_str());
  if (!result.Ok()) std::abort();
  return result;
}

std::unique_ptr<rapidjson::Document> ParseDocument(const std::string& text) {
  auto document = std::make_unique<rapidjson::Document>();
  document->Parse<rapidjson::kParseNoFlags>(text.c_str());
  if (document->HasParseError()) std::abort();
  return document;
}

bool ParseSaxNull(const std::string& text) {
  rapidjson::BaseReaderHandler<> handler;
  rapidjson::Reader reader;
  rapidjson::StringStream stream(text.c_str());
  return !reader.Parse<rapidjson::kParseNoFlags>(stream, handler).IsError();
}

// Interns every key and string into its heap; builds nothing.
class InterningHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, InterningHandler> {
 public:
  InterningHandler() : heap_(zun::BindingHeap::Create()) {}
  ~InterningHandler() {
    heap_->ReleaseTree();
    zun::BindingHeap::Destroy(heap_);
  }
  InterningHandler(const InterningHandler&) = delete;
  InterningHandler& operator=(const InterningHandler&) = delete;

  bool String(const char* text, rapidjson::SizeType length, bool) {
    benchmark::DoNotOptimize(heap_->Intern(std::string_view(text, length)));
    return true;
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) { return String(text, length, copy); }

 private:
  zun::BindingHeap* heap_;
};

bool ParseSaxInterning(const std::string& text) {
  InterningHandler handler;
  rapidjson::Reader reader;
  rapidjson::StringStream stream(text.c_str());
  return !reader.Parse<rapidjson::kParseNoFlags>(stream, handler).IsError();
}

struct Figures {
  double heldPerInputByte = 0;
};
std::map<std::string, std::map<std::string, Figures>> gFigures;  // document -> reader -> figures

// CPU seconds of one parse of `document` by `reader`.
double SecondsOf(const zun::bench::SummaryTimes& times, const std::string& reader,
                 const std::string& document) {
  return times.Seconds(reader + "/" + document);
}

template <typename Parse>
void Measure(benchmark::State& state, const std::string& document, const char* reader, Parse parse) {
  const std::string& text = zun::bench::Document(document);
  for (auto _ : state) {
    auto tree = parse(text);
    benchmark::DoNotOptimize(&tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  if constexpr (!std::is_same_v<decltype(parse(text)), bool>) {
    gFigures[document][reader].heldPerInputByte =
        zun::bench::HeldPerInputByte(text.size(), [&] { return parse(text); });
    state.counters["held_per_input_byte"] = gFigures[document][reader].heldPerInputByte;
  }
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
        ("DeserializeJson/" + name).c_str(),
        [name](benchmark::State& state) { Measure(state, name, "DeserializeJson", ParseOurs); })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", zun::bench::Fastest);
    benchmark::RegisterBenchmark(
        ("RapidJsonDocument/" + name).c_str(),
        [name](benchmark::State& state) { Measure(state, name, "RapidJsonDocument", ParseDocument); })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", zun::bench::Fastest);
    benchmark::RegisterBenchmark(
        ("RapidJsonSaxNull/" + name).c_str(),
        [name](benchmark::State& state) { Measure(state, name, "RapidJsonSaxNull", ParseSaxNull); })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", zun::bench::Fastest);
    benchmark::RegisterBenchmark(
        ("RapidJsonSaxInterning/" + name).c_str(),
        [name](benchmark::State& state) { Measure(state, name, "RapidJsonSaxInterning", ParseSaxInterning); })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", zun::bench::Fastest);
  }
}

void PrintSummary(const SummaryTimes& times) {
  std::printf("\n%-22s %-22s %9s %12s %12s %14s\n", "document", "reader", "MB/s", "vs Document",
              "vs SAX null", "held/input B");
  for (const char* document : kDocuments) {
    auto& byReader = gFigures[document];
    const double size = static_cast<double>(Document(document).size());
    const double documentSeconds = SecondsOf(times, "RapidJsonDocument", document);
    const double saxNullSeconds = SecondsOf(times, "RapidJsonSaxNull", document);
    for (const char* reader : kReaders) {
      const double seconds = SecondsOf(times, reader, document);
      if (seconds == 0) continue;
      std::printf("%-22s %-22s %9.0f %11.2fx %11.2fx ", document, reader, size / seconds / 1e6,
                  documentSeconds / seconds, saxNullSeconds / seconds);
      // The SAX floors keep no tree to weigh.
      if (byReader[reader].heldPerInputByte > 0) {
        std::printf("%14.2f\n", byReader[reader].heldPerInputByte);
      } else {
        std::printf("%14s\n", "-");
      }
    }
  }
  std::printf(
      "(ratios: the anchor's time / this reader's time, higher is faster;\n"
      " RapidJsonSaxInterning only tokenizes and interns the texts: no reader on this tokenizer\n"
      " whose tree interns them can be faster)\n");
}

}  // namespace zun::bench
