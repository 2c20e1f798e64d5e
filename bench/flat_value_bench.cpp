// The flat value form of the core boundary: converting the twitter document's
// tree to the flat form and back, against building the tree from its text,
// and one resource event delivered from a CoreEvent to its handler.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench_documents.h"
#include "bench/bench_summary.h"
#include "binding/binding_property.h"
#include "boundary/core_interface.h"
#include "boundary/flat_value_conversion.h"
#include "formats/json_reader.h"
#include "plugin/backend_plugin.h"
#include "plugin/load_entry.h"

namespace {

using namespace zun;

// Read once through Document, which ends the program if the file cannot be read; every benchmark
// here shares this one copy.
const std::string& TwitterText() { return zun::bench::Document("twitter.json"); }

// Parsed once on first use and then shared, so the conversion loops time only the flat conversion
// and never the parse.
const BindingProperty& TwitterTree() {
  static const BindingProperty tree = [] {
    BindingResult result = DeserializeJson(TwitterText());
    if (!result.Ok()) std::fprintf(stderr, "twitter.json did not read\n");
    return BindingProperty(std::move(result.Value()));
  }();
  return tree;
}

// The baseline: the summary divides each flat conversion's time by this one. All three report
// bytes against the text's size, so their throughputs are comparable.
void BM_BuildTreeFromText(benchmark::State& state) {
  const std::string& text = TwitterText();
  for (auto _ : state) {
    BindingResult result = DeserializeJson(text);
    benchmark::DoNotOptimize(result.Value().Size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BuildTreeFromText)->Unit(benchmark::kMicrosecond);

// Each iteration starts from EmptyFlatValue and releases what ValueToFlat allocated, so building
// the flat form and releasing it are both timed.
void BM_ValueToFlat(benchmark::State& state) {
  const BindingProperty& tree = TwitterTree();
  for (auto _ : state) {
    FlatValue flat = EmptyFlatValue();
    ValueToFlat(flat, tree, nullptr);
    benchmark::DoNotOptimize(flat.kind);
    ReleaseFlatValue(flat);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TwitterText().size()));
}
BENCHMARK(BM_ValueToFlat)->Unit(benchmark::kMicrosecond);

// The flat form is built once before the loop and released after it; each iteration converts it
// into a fresh tree with a fresh status.
void BM_FlatToValue(benchmark::State& state) {
  FlatValue flat = EmptyFlatValue();
  ValueToFlat(flat, TwitterTree(), nullptr);
  for (auto _ : state) {
    FlatStatus status{EmptyFlatValue(), nullptr, 0};
    BindingProperty tree;
    if (!FlatToValue(status, tree, flat, "<result>")) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(tree.Size());
  }
  ReleaseFlatValue(flat);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TwitterText().size()));
}
BENCHMARK(BM_FlatToValue)->Unit(benchmark::kMicrosecond);

// A core that keeps the one delivery function it is given for each name.
struct BenchCore {
  CoreFunctions functions{};
  CoreEventDelivery deliver = nullptr;
  void* deliveryContext = nullptr;
  std::string wanted;
};

// A global because the core callbacks receive only the function table, not the BenchCore. It is
// set for the span of BM_ResourceEventEndToEnd and cleared at its end.
BenchCore* benchCore = nullptr;

void Subscribe(const CoreFunctions*, const char* name, uintptr_t, CoreEventDelivery deliver, void* context,
               uint32_t) {
  if (benchCore->wanted == name) {
    benchCore->deliver = deliver;
    benchCore->deliveryContext = context;
  }
}
// Both do nothing, so neither adds cost to the measured path.
void Unsubscribe(const CoreFunctions*, const char*, uintptr_t) {}
void Log(const CoreFunctions*, int32_t, const char*) {}

// Loads the plugin through its entry point and lets it register through Subscribe. It then adds a
// pattern handler and subscribes to one party. Only core.deliver on a prebuilt event is timed, so
// each iteration is one flat payload carried to the handler.
void BM_ResourceEventEndToEnd(benchmark::State& state) {
  BenchCore core;
  core.functions.SubscribeEvent = Subscribe;
  core.functions.UnsubscribeEvent = Unsubscribe;
  core.functions.Log = Log;
  core.wanted = "OnJsonApiEvent_zun-parties_api_parties";
  benchCore = &core;
  CoreInterface interface { &core.functions, 1 };

  PluginHandshake handshake{18, 0, 0, nullptr, nullptr, nullptr, nullptr};
  load_zun_parties(&handshake);
  const PluginCallbacks* callbacks = handshake.callbacks;
  void* plugin = handshake.plugin;
  callbacks->Initialize(plugin, &interface);
  auto& backend = *static_cast<BackendPlugin*>(plugin);
  int64_t handled = 0;
  backend.SetResourcePatternHandler(
      "/zun-parties/api/parties/*",
      [&](const Client::PluginResourceEvent& event) { handled += event.eventType; });
  backend.Subscribe("/zun-parties/api/parties/7");

  BindingProperty payload;
  payload.Member("uri").SetString("/zun-parties/api/parties/7");
  payload.Member("eventType").SetString("Update");
  payload.Member("data").Member("name").SetString("Friday raid");
  payload.Member("data").Member("size").SetSigned(5);
  CoreEvent event{};
  event.eventName = core.wanted.c_str();
  event.payload = EmptyFlatValue();
  // The payload is flattened once, and every delivery reads this same flat value.
  ValueToFlat(event.payload, payload, nullptr);
  // Uses the context captured by Subscribe above.
  event.deliveryContext = core.deliveryContext;

  for (auto _ : state) core.deliver(&event);
  if (handled != state.iterations()) state.SkipWithError("an event was not handled");
  state.SetItemsProcessed(state.iterations());

  FlatValue owned = event.payload;
  ReleaseFlatValue(owned);
  callbacks->Unload(plugin);
  benchCore = nullptr;
}
BENCHMARK(BM_ResourceEventEndToEnd)->Unit(benchmark::kNanosecond);

}  // namespace

namespace zun::bench {

void RegisterBenchmarks() {}

// Each ratio is taken against building the tree from its text; 2000 us from text and 500 us to the
// flat form prints x0.25. The tree line is left out unless all three ran.
void PrintSummary(const SummaryTimes& times) {
  const double fromText = times.Nanoseconds("BM_BuildTreeFromText");
  const double toFlat = times.Nanoseconds("BM_ValueToFlat");
  const double fromFlat = times.Nanoseconds("BM_FlatToValue");
  if (fromText > 0 && toFlat > 0 && fromFlat > 0) {
    std::printf(
        "\ntwitter.json, CPU us per tree: from its text %.1f, to the flat form %.1f (x%.2f), "
        "from the flat form %.1f (x%.2f)\n",
        fromText / 1e3, toFlat / 1e3, toFlat / fromText, fromFlat / 1e3, fromFlat / fromText);
    std::printf("(x: the time against building the tree from its text, lower is faster)\n");
  }
  const double event = times.Nanoseconds("BM_ResourceEventEndToEnd");
  if (event > 0) std::printf("resource event, CoreEvent to handler: %.0f CPU ns\n", event);
}

}  // namespace zun::bench
