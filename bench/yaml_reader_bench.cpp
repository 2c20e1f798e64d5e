// DeserializeYaml against yaml-cpp's YAML::Load (what a user would otherwise
// pick) and against a bare libyaml event loop that builds nothing (the floor),
// on three documents; MB/s per run and the ratios at the end.
#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>
#include <yaml.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_documents.h"
#include "bench/bench_summary.h"
#include "formats/yaml_reader.h"

namespace {

// Base names: Document adds the .yaml extension, and the benchmark names use the base name.
const char* const kDocuments[] = {"twitter", "citm_catalog", "canada"};

const std::string& Document(const std::string& name) { return zun::bench::Document(name + ".yaml"); }

// Parses every event and builds nothing; false on a parser error.
bool BareEventLoop(const std::string& text, size_t& events) {
  yaml_parser_t parser;
  // Initialisation reports failure with 0; the parser then needs no deletion.
  if (yaml_parser_initialize(&parser) == 0) return false;
  yaml_parser_set_encoding(&parser, YAML_UTF8_ENCODING);
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.c_str()), text.size());
  yaml_event_t event;
  bool ok = true;
  for (;;) {
    // A parser error ends the loop and makes the result false; the parser is still deleted below.
    if (yaml_parser_parse(&parser, &event) == 0) {
      ok = false;
      break;
    }
    // Every event counts, the final stream end included; the count is kept alive by DoNotOptimize
    // so the loop is not optimised away.
    ++events;
    // The type is read before the event is freed, since the event may not be touched afterwards.
    const bool end = event.type == YAML_STREAM_END_EVENT;
    yaml_event_delete(&event);
    if (end) break;
  }
  yaml_parser_delete(&parser);
  return ok;
}

void BM_DeserializeYaml(benchmark::State& state, const std::string& name) {
  const std::string& text = Document(name);
  for (auto _ : state) {
    zun::BindingResult result = zun::DeserializeYaml(text);
    // A failed parse marks the run as errored, and its time then cannot feed the summary as a
    // valid figure.
    if (!result.Ok()) state.SkipWithError("DeserializeYaml failed");
    benchmark::DoNotOptimize(result);
  }
  // Bytes of the YAML text per iteration, so the three benchmarks report rates over the same
  // input.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_YamlCppLoad(benchmark::State& state, const std::string& name) {
  const std::string& text = Document(name);
  for (auto _ : state) {
    YAML::Node node = YAML::Load(text);
    benchmark::DoNotOptimize(node);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_BareLibyamlLoop(benchmark::State& state, const std::string& name) {
  const std::string& text = Document(name);
  for (auto _ : state) {
    size_t events = 0;
    if (!BareEventLoop(text, events)) state.SkipWithError("libyaml failed");
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// MB/s (10^6 bytes) of the benchmark `prefix` + `name`, 0 when it did not run.
// From times, not the rate counters: the fastest repetition is the one of
// least time.
double Rate(const zun::bench::SummaryTimes& times, const std::string& prefix, const std::string& name) {
  // Example: a 2,000,000-byte document at 0.008 s gives 2,000,000 / 0.008 / 1e6 = 250 MB/s.
  const double seconds = times.Seconds(prefix + name);
  // A zero time yields 0, which PrintSummary takes as a run that did not happen.
  return seconds > 0 ? static_cast<double>(Document(name).size()) / seconds / 1e6 : 0.0;
}

}  // namespace

namespace zun::bench {

void RegisterBenchmarks() {
  KeepFreedMemory();
  for (const char* name : kDocuments) {
    // Each benchmark also reports its fastest repetition as the min aggregate, which the summary
    // uses when repetitions are on.
    benchmark::RegisterBenchmark((std::string("BM_DeserializeYaml/") + name).c_str(), BM_DeserializeYaml,
                                 std::string(name))
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", Fastest);
    benchmark::RegisterBenchmark((std::string("BM_YamlCppLoad/") + name).c_str(), BM_YamlCppLoad,
                                 std::string(name))
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", Fastest);
    benchmark::RegisterBenchmark((std::string("BM_BareLibyamlLoop/") + name).c_str(), BM_BareLibyamlLoop,
                                 std::string(name))
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", Fastest);
  }
}

void PrintSummary(const SummaryTimes& times) {
  std::printf("\n%-14s %12s %12s %12s %14s %14s\n", "document", "ours MB/s", "yaml-cpp", "libyaml",
              "ours/yaml-cpp", "ours/libyaml");
  for (const char* name : kDocuments) {
    const double ours = Rate(times, "BM_DeserializeYaml/", name);
    const double library = Rate(times, "BM_YamlCppLoad/", name);
    const double floor = Rate(times, "BM_BareLibyamlLoop/", name);
    // A document missing any of the three rates is skipped, since a ratio would divide by zero or
    // mean nothing.
    if (ours == 0 || library == 0 || floor == 0) continue;
    std::printf("%-14s %12.1f %12.1f %12.1f %13.2fx %13.2fx\n", name, ours, library, floor, ours / library,
                ours / floor);
  }
}

}  // namespace zun::bench
