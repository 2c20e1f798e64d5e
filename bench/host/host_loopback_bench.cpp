// Requests per second over loopback: a GET answered by a plugin function
// through zun-host (routing, the request and response records, the result
// written as JSON) against a bare cpp-httplib handler that answers the same
// JSON document, both served by one server in this process, with the same
// keep-alive clients. The summary gives both rates and their ratio.
//
// The plugin and the path come from ZUN_BENCH_PLUGIN and ZUN_BENCH_PATH when
// set (a POST to ZUN_BENCH_SEED with the JSON body ZUN_BENCH_SEED_BODY runs
// once first, to create a record); by default the example plugin's list of
// one party.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/http_front.h"
#include "host/log_stream.h"
#include "host/plugin_host.h"

namespace {

constexpr const char* kBarePath = "/_bench/bare";
constexpr int kClients = 4;

std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The host, its server on a free loopback port, and the document the bare
// handler answers.
struct LoopbackServer {
  zun::host::PluginHost host;
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::string path;
  std::string document;
  bool ready = false;

  LoopbackServer() {
    host.Log().SetMinimumLevel(2);
    const std::string plugin = Setting("ZUN_BENCH_PLUGIN", ZUN_BENCH_DEFAULT_PLUGIN);
    path = Setting("ZUN_BENCH_PATH", ZUN_BENCH_DEFAULT_PATH);
    if (host.LoadAll({zun::host::PluginSpec{plugin, ""}}, zun::host::CoreVersion{}) != 0) return;
    const std::string seed = Setting("ZUN_BENCH_SEED", ZUN_BENCH_DEFAULT_SEED);
    if (!seed.empty()) {
      const std::string body = Setting("ZUN_BENCH_SEED_BODY", R"({"name":"Bench night","privacy":"Public"})");
      (void)host.Run({"POST", seed, {{"Content-Type", "application/json"}}, "application/json", body});
    }
    const zun::host::HostResponse answer = host.Run({"GET", path, {}, "", ""});
    if (answer.status != 200) {
      std::fprintf(stderr, "GET %s answered %d: %s\n", path.c_str(), answer.status, answer.body.c_str());
      return;
    }
    document = answer.body;
    server.new_task_queue = [] { return new httplib::ThreadPool(kClients + 2); };
    server.set_keep_alive_max_count(1u << 30);
    server.set_tcp_nodelay(true);
    server.Get(kBarePath, [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(document, "application/json");
    });
    zun::host::InstallHttpFront(server, host, zun::host::HttpLimits{1u << 20, 8u << 10},
                                std::make_shared<zun::host::LogStream>());
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    ready = port > 0;
    std::printf("document of %zu bytes from GET %s\n", document.size(), path.c_str());
  }
  ~LoopbackServer() {
    server.stop();
    if (thread.joinable()) thread.join();
    host.UnloadAll();
  }
};

LoopbackServer& Server() {
  static LoopbackServer server;
  return server;
}

// `expectedSize` 0: any body.
void RunClient(benchmark::State& state, const std::string& path, size_t expectedSize) {
  LoopbackServer& server = Server();
  if (!server.ready) {
    state.SkipWithError("the server did not start");
    return;
  }
  httplib::Client client("127.0.0.1", server.port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  for (auto _ : state) {
    const httplib::Result result = client.Get(path.c_str());
    if (!result || result->status != 200 || (expectedSize != 0 && result->body.size() != expectedSize)) {
      state.SkipWithError("a request failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PluginGet(benchmark::State& state) { RunClient(state, Server().path, 0); }
void BM_BareHandlerGet(benchmark::State& state) { RunClient(state, kBarePath, Server().document.size()); }

// Short repetitions of both, interleaved in random order (see main), so that
// the other tenants of a shared machine weigh on both alike.
constexpr int kRepetitions = 16;
BENCHMARK(BM_PluginGet)->Threads(kClients)->UseRealTime()->MinTime(0.25)->Repetitions(kRepetitions);
BENCHMARK(BM_BareHandlerGet)->Threads(kClients)->UseRealTime()->MinTime(0.25)->Repetitions(kRepetitions);

// Prints the table as usual and keeps each benchmark's best request rate
// over its repetitions: the one least disturbed.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const auto rate = run.counters.find("items_per_second");
      if (rate == run.counters.end()) continue;
      double& best = rates[run.run_name.function_name];
      best = std::max(best, static_cast<double>(rate->second));
    }
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleave.data());
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double plugin = reporter.rates["BM_PluginGet"];
  const double bare = reporter.rates["BM_BareHandlerGet"];
  if (plugin > 0 && bare > 0) {
    std::printf("\nrequests per second over loopback, %d keep-alive clients, best of %d:\n", kClients,
                kRepetitions);
    std::printf(
        "  through the plugin   %10.0f\n  bare handler         %10.0f\n  ratio plugin/bare    %10.2f\n",
        plugin, bare, plugin / bare);
  }
  benchmark::Shutdown();
  return 0;
}
