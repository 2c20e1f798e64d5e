// Requests per second over loopback: a GET answered by a plugin function
// through zun-host serve's server (screening, the worker pool, routing, the
// request and response records, the result written as JSON) against a bare
// Boost.Beast server that answers the same JSON document, both in this
// process, with the same keep-alive clients. The summary gives both rates and
// their ratio. (host_wrk_bench.sh measures the same pair under wrk.)
//
// The plugin and the path come from ZUN_BENCH_PLUGIN and ZUN_BENCH_PATH when
// set (a POST to ZUN_BENCH_SEED with the JSON body ZUN_BENCH_SEED_BODY runs
// once first, to create a record); by default the example plugin's list of
// one party.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/host/bare_beast_server.h"
#include "host/core/plugin_host.h"
#include "host/http/http_front.h"
#include "host/http/http_server.h"
#include "host/web/log_stream.h"

namespace {

constexpr int kClients = 4;

std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The host, its server on a free loopback port, and the bare server
// answering the document the plugin answers.
struct LoopbackServers {
  zun::host::PluginHost host;
  std::unique_ptr<zun::host::HttpFront> front;
  std::unique_ptr<zun::host::HttpServer> server;
  std::unique_ptr<zun::bench::BareBeastServer> bare;
  std::thread thread;
  int port = 0;
  std::string path;
  std::string document;
  bool ready = false;

  LoopbackServers() {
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
    front = std::make_unique<zun::host::HttpFront>(host, std::make_shared<zun::host::LogStream>());
    server = std::make_unique<zun::host::HttpServer>(*front, zun::host::HttpLimits{});
    const zun::host::Expected<uint16_t> listening = server->Listen(0);
    if (!listening) return;
    port = *listening;
    thread = std::thread([this] { server->Run(); });
    bare = std::make_unique<zun::bench::BareBeastServer>(document);
    bare->RunInBackground();
    ready = true;
    std::printf("document of %zu bytes from GET %s\n", document.size(), path.c_str());
  }
  ~LoopbackServers() {
    if (server) server->Stop();
    if (thread.joinable()) thread.join();
    host.UnloadAll();
  }
  LoopbackServers(const LoopbackServers&) = delete;
  LoopbackServers& operator=(const LoopbackServers&) = delete;
};

LoopbackServers& Servers() {
  static LoopbackServers servers;
  return servers;
}

// GETs `path` from 127.0.0.1:`port` over one kept-alive connection; the
// body must be `expectedSize` bytes.
void RunClient(benchmark::State& state, int port, const std::string& path, size_t expectedSize) {
  namespace net = boost::asio;
  namespace http = boost::beast::http;
  if (!Servers().ready) {
    state.SkipWithError("the servers did not start");
    return;
  }
  net::io_context io;
  net::ip::tcp::socket socket(io);
  socket.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  socket.set_option(net::ip::tcp::no_delay(true));
  http::request<http::empty_body> request(http::verb::get, path, 11);
  request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  boost::beast::flat_buffer buffer;
  for (auto _ : state) {
    http::write(socket, request);
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    if (response.result_int() != 200 || response.body().size() != expectedSize) {
      state.SkipWithError("a request failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PluginGet(benchmark::State& state) {
  RunClient(state, Servers().port, Servers().path, Servers().document.size());
}
void BM_BareServerGet(benchmark::State& state) {
  RunClient(state, Servers().ready ? Servers().bare->Port() : 0, Servers().path, Servers().document.size());
}

// Short repetitions of both, interleaved in random order (see main), so that
// the other tenants of a shared machine weigh on both alike.
constexpr int kRepetitions = 16;
BENCHMARK(BM_PluginGet)->Threads(kClients)->UseRealTime()->MinTime(0.25)->Repetitions(kRepetitions);
BENCHMARK(BM_BareServerGet)->Threads(kClients)->UseRealTime()->MinTime(0.25)->Repetitions(kRepetitions);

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
  const double bare = reporter.rates["BM_BareServerGet"];
  if (plugin > 0 && bare > 0) {
    std::printf("\nrequests per second over loopback, %d keep-alive clients, best of %d:\n", kClients,
                kRepetitions);
    std::printf(
        "  through the plugin   %10.0f\n  bare server          %10.0f\n  ratio plugin/bare    %10.2f\n",
        plugin, bare, plugin / bare);
  }
  benchmark::Shutdown();
  return 0;
}
