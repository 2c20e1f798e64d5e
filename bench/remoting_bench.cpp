// Requests through the dispatcher, per request, side by side with the same
// work done directly:
//   a GET with a path parameter and two query parameters   vs the native call
//   a POST with a JSON body bound to a value                vs decoding the body
//   the same body in MessagePack                            vs decoding the body
//   route matching, compiled once                           vs std::regex compiled per request
//   a path of one megabyte                                  vs copying and decoding it
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_documents.h"
#include "bench/bench_summary.h"
#include "binding/binding_context.h"
#include "binding/binding_function.h"
#include "binding/leaf_conversions.h"
#include "boundary/incoming_request.h"
#include "boundary/percent_decoding.h"
#include "boundary/response_record.h"
#include "formats/json_reader.h"
#include "formats/msgpack_reader.h"
#include "remoting/handle_request.h"
#include "remoting/remoting_endpoint.h"
#include "remoting/remoting_result.h"
#include "remoting/remoting_route.h"

namespace {

using zun::ArgumentLocation;
using zun::BindingNativeType;

// The native function behind the GET.
[[gnu::noinline]] int64_t FindItem(int32_t id, const std::string& sort, const std::string& filter) {
  // The result depends on all three arguments, so the call cannot be folded away. For example, 42
  // with "name" and "active" gives 42 + 4 + 6 = 52.
  return id + static_cast<int64_t>(sort.size() + filter.size());
}

// What the registration templates generate, written out for the one function:
// the values converted with the binding conversions, then the call.
class FindItemInvoker : public zun::RemotingInvoker {
 public:
  // The context is held by reference and must outlive the invoker. The endpoints here pass
  // Context(), a function-local static, so it lives to the end of the run.
  explicit FindItemInvoker(const zun::BindingContext& context) : context_(context) {}

  // The arguments arrive in the order MakeEndpoint listed them: id, sort, filter. Each conversion
  // is handed the request's status, and the returned 0 is the value the later calls receive.
  uintptr_t PrepareArguments(zun::RemotingResult& result, std::span<zun::BindingProperty> arguments,
                             uintptr_t) override {
    zun::BindingResult& status = result.result;
    // The bounds INT32_MIN..INT32_MAX passed to ToSigned keep the cast to int32_t from truncating.
    id_ = static_cast<int32_t>(zun::ToSigned(status, arguments[0], "id", INT32_MIN, INT32_MAX, "int32"));
    sort_ = zun::ToText(status, arguments[1], "sort", context_);
    filter_ = zun::ToText(status, arguments[2], "filter", context_);
    return 0;
  }
  // This reads the fields PrepareArguments stored, so it relies on that call having run first for
  // the same request.
  void Invoke(zun::RemotingResult& result, zun::RemotingRequest*, uintptr_t, uintptr_t) override {
    result.result.Value().SetSigned(FindItem(id_, sort_, filter_));
  }
  // Nothing is freed here. The fields are simply overwritten by the next PrepareArguments.
  void ReleaseArguments(uintptr_t) override {}
  [[nodiscard]] const zun::StaticTypeId* RequestType() const override { return nullptr; }

 private:
  const zun::BindingContext& context_;
  int32_t id_ = 0;
  std::string sort_;
  std::string filter_;
};

// Takes the bound value as it is (a BindingProperty argument) and answers
// with its member count.
class TakeValueInvoker : public zun::RemotingInvoker {
 public:
  uintptr_t PrepareArguments(zun::RemotingResult&, std::span<zun::BindingProperty> arguments,
                             uintptr_t) override {
    // The bound tree moves into the member, leaving the argument slot empty. Invoke moves it out
    // again, so each request's tree is held for one call only.
    value_ = std::move(arguments[0]);
    return 0;
  }
  void Invoke(zun::RemotingResult& result, zun::RemotingRequest*, uintptr_t, uintptr_t) override {
    // Taken out as a root, the tree goes at once when the call ends.
    const zun::BindingProperty taken = std::move(value_);
    // The reply is the member count of the bound value, so the whole tree must have been built
    // before the call.
    result.result.Value().SetUnsigned(taken.Size());
  }
  void ReleaseArguments(uintptr_t) override {}
  [[nodiscard]] const zun::StaticTypeId* RequestType() const override { return nullptr; }

 private:
  zun::BindingProperty value_;
};

// The binding points at the endpoint, and the endpoint points at the function. A BenchEndpoint is
// therefore only ever reached through the unique_ptr MakeEndpoint returns, and is never moved.
struct BenchEndpoint {
  zun::BindingFunction function;
  zun::RemotingEndpoint endpoint;
  zun::EndpointBinding binding;
};

// A single context is shared by every endpoint's binding and by FindItemInvoker. It is created on
// first use.
zun::BindingContext& Context() {
  static zun::BindingContext context;
  return context;
}

// Builds a function and an endpoint from one list. Each entry adds an argument to the function and
// its location to argumentLocations, so the two lists stay parallel by index. The route is
// compiled only after the template and method are set.
std::unique_ptr<BenchEndpoint> MakeEndpoint(const char* name, const char* pathTemplate,
                                            zun::HttpMethod method,
                                            std::vector<std::pair<const char*, ArgumentLocation>> arguments,
                                            std::unique_ptr<zun::RemotingInvoker> invoker) {
  auto made = std::make_unique<BenchEndpoint>();
  made->function.name = name;
  for (const auto& [argumentName, location] : arguments) {
    zun::BindingArgument argument;
    argument.name = argumentName;
    // A body argument is typed Object, and every other argument String. Callers retype afterwards
    // where needed, as GetDispatched does for id.
    argument.type.nativeType =
        location == ArgumentLocation::Body ? BindingNativeType::Object : BindingNativeType::String;
    made->function.arguments.push_back(argument);
    made->endpoint.argumentLocations.push_back(location);
  }
  made->endpoint.function = &made->function;
  made->endpoint.invoker = std::move(invoker);
  made->endpoint.pathTemplate = pathTemplate;
  made->endpoint.method = method;
  // Must follow the assignments of pathTemplate and method above, which the route is compiled
  // from.
  zun::CompileEndpointRoute(made->endpoint);
  // The pointers are taken from the heap object, so they stay valid after the unique_ptr is
  // returned.
  made->binding = {&Context(), &made->endpoint};
  return made;
}

zun::IncomingRequest MakeRequest(zun::HttpMethod method, const char* path, BenchEndpoint& endpoint) {
  // Value-initialized, so every field not set below starts zeroed. contentType and methodName are
  // set to empty strings rather than left null.
  zun::IncomingRequest request{};
  request.method = static_cast<uint32_t>(method);
  request.path = path;
  request.endpointBinding = &endpoint.binding;
  request.contentType = "";
  request.methodName = "";
  return request;
}

// One request answered and its response released, as the core does.
void Dispatch(zun::IncomingRequest& request) {
  // Zero-initialized so errorFlag reads 0 unless HandleRequest sets it.
  zun::ResponseRecord response{};
  zun::HandleRequest(&response, &request);
  // A failed request exits the run rather than being timed as a fast answer.
  if (response.errorFlag != 0) {
    std::fprintf(stderr, "request failed: %s\n", response.errorText);
    std::exit(1);
  }
  benchmark::DoNotOptimize(response.result);
  // The response is freed through its own release function, once per iteration, so the loop's cost
  // includes freeing the result.
  response.release(&response);
}

void GetDispatched(benchmark::State& state) {
  auto endpoint = MakeEndpoint("findItem", "/items/{id}", zun::HttpMethod::Get,
                               {{"id", ArgumentLocation::Path},
                                {"sort", ArgumentLocation::Query},
                                {"filter", ArgumentLocation::Query}},
                               std::make_unique<FindItemInvoker>(Context()));
  // MakeEndpoint typed every non-body argument as String. The path parameter is retyped to Int32
  // before any request is made.
  endpoint->function.arguments[0].type.nativeType = BindingNativeType::Int32;
  zun::IncomingRequest request =
      MakeRequest(zun::HttpMethod::Get, "/items/42?sort=name&filter=active", *endpoint);
  for (auto _ : state) Dispatch(request);
}

void GetDirect(benchmark::State& state) {
  const std::string sort = "name";
  const std::string filter = "active";
  for (auto _ : state) benchmark::DoNotOptimize(FindItem(42, sort, filter));
}

// The body in a buffer of its own size, as the core hands it over.
std::vector<char> BodyBuffer(const std::string& document) {
  const std::string& bytes = zun::bench::Document(document);
  // A copy in a vector of exactly the document's size, kept alive for the whole benchmark since
  // the request only points at it.
  return {bytes.begin(), bytes.end()};
}

void PostDispatched(benchmark::State& state, const char* document, const char* contentType) {
  auto endpoint = MakeEndpoint("postDocument", "/documents", zun::HttpMethod::Post,
                               {{"doc", ArgumentLocation::Body}}, std::make_unique<TakeValueInvoker>());
  const std::vector<char> body = BodyBuffer(document);
  zun::IncomingRequest request = MakeRequest(zun::HttpMethod::Post, "/documents", *endpoint);
  request.contentType = contentType;
  request.body = body.data();
  // The size field is 32 bits, so the document must stay below 4 GiB.
  request.bodySize = static_cast<uint32_t>(body.size());
  for (auto _ : state) Dispatch(request);
}

void JsonDecoded(benchmark::State& state) {
  const std::string& text = zun::bench::Document("twitter.json");
  for (auto _ : state) {
    zun::BindingResult result = zun::DeserializeJson(text);
    benchmark::DoNotOptimize(&result);
  }
}

void MessagePackDecoded(benchmark::State& state) {
  const std::string& bytes = zun::bench::Document("twitter.msgpack");
  for (auto _ : state) {
    zun::MessagePackReadResult result = zun::DeserializeMessagePack(
        reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    benchmark::DoNotOptimize(&result);
  }
}

constexpr const char* kRouteTemplate = "/items/{id}/parts/{+rest}";
constexpr const char* kRoutePath = "/items/42/parts/a/b%20c/d";

void RouteCompiledOnce(benchmark::State& state) {
  // The endpoint has no arguments and no invoker, since it is only used to match routes.
  auto endpoint = MakeEndpoint("parts", kRouteTemplate, zun::HttpMethod::Get, {}, nullptr);
  for (auto _ : state) {
    // Each iteration builds the route from the endpoint already compiled in MakeEndpoint, then
    // matches it alone as a span of one.
    const zun::RemotingRoute route = zun::MakeRemotingRoute(endpoint->endpoint);
    zun::RequestMatch match;
    match.method = zun::HttpMethod::Get;
    match.path = kRoutePath;
    benchmark::DoNotOptimize(zun::MatchRoutes(match, std::span<const zun::RemotingRoute>(&route, 1)));
    benchmark::DoNotOptimize(match.parameters);
  }
}

// The route built as each request arrives: the template translated, the
// pattern compiled with the optimize option, matched, the captures decoded.
void RouteRegexPerRequest(benchmark::State& state) {
  for (auto _ : state) {
    const zun::CompiledRoute route = zun::CompileRoute(kRouteTemplate);
    // The pattern is constructed inside the loop, so its compile cost is counted on every
    // iteration.
    const std::regex pattern(route.patternText, std::regex::ECMAScript | std::regex::optimize);
    const std::string path = kRoutePath;
    std::smatch captures;
    std::unordered_map<std::string, std::string> parameters;
    if (std::regex_match(path, captures, pattern)) {
      // Capture group N maps to placeholder N-1. For kRoutePath this yields id = "42" and rest =
      // "a/b c/d" once %20 is decoded.
      for (size_t group = 1; group < captures.size(); ++group) {
        parameters.insert_or_assign(route.placeholders[group - 1].name,
                                    zun::PercentDecode(captures[group].str()));
      }
    }
    benchmark::DoNotOptimize(parameters);
  }
}

// The seven bytes of "/files/" followed by 2^20 = 1048576 'x', for 1048583 bytes in all.
std::string MegabytePath() { return "/files/" + std::string(1 << 20, 'x'); }

void LongPathDispatched(benchmark::State& state) {
  auto endpoint = MakeEndpoint("file", "/files/{+path}", zun::HttpMethod::Get,
                               {{"path", ArgumentLocation::Path}}, std::make_unique<TakeValueInvoker>());
  const std::string path = MegabytePath();
  zun::IncomingRequest request = MakeRequest(zun::HttpMethod::Get, path.c_str(), *endpoint);
  for (auto _ : state) Dispatch(request);
}

void LongPathCopied(benchmark::State& state) {
  const std::string path = MegabytePath();
  // substr(7) drops "/files/", leaving the megabyte the {+path} placeholder would capture.
  for (auto _ : state) benchmark::DoNotOptimize(zun::PercentDecode(std::string_view(path).substr(7)));
}

}  // namespace

namespace zun::bench {

void RegisterBenchmarks() {
  // Called before any benchmark runs, so every case measures against the same kept memory.
  zun::bench::KeepFreedMemory();
  // The "min" statistic reports the fastest repetition alongside the mean.
  benchmark::RegisterBenchmark("GetDispatched", GetDispatched)->ComputeStatistics("min", zun::bench::Fastest);
  benchmark::RegisterBenchmark("GetDirect", GetDirect)->ComputeStatistics("min", zun::bench::Fastest);
  benchmark::RegisterBenchmark(
      "PostJsonDispatched",
      [](benchmark::State& state) { PostDispatched(state, "twitter.json", "application/json"); })
      ->Unit(benchmark::kMicrosecond)
      ->ComputeStatistics("min", zun::bench::Fastest);
  benchmark::RegisterBenchmark("JsonDecoded", JsonDecoded)
      ->Unit(benchmark::kMicrosecond)
      ->ComputeStatistics("min", zun::bench::Fastest);
  benchmark::RegisterBenchmark(
      "PostMessagePackDispatched",
      [](benchmark::State& state) { PostDispatched(state, "twitter.msgpack", "application/x-msgpack"); })
      ->Unit(benchmark::kMicrosecond)
      ->ComputeStatistics("min", zun::bench::Fastest);
  benchmark::RegisterBenchmark("MessagePackDecoded", MessagePackDecoded)
      ->Unit(benchmark::kMicrosecond)
      ->ComputeStatistics("min", zun::bench::Fastest);
  benchmark::RegisterBenchmark("RouteCompiledOnce", RouteCompiledOnce)
      ->ComputeStatistics("min", zun::bench::Fastest);
  benchmark::RegisterBenchmark("RouteRegexPerRequest", RouteRegexPerRequest)
      ->ComputeStatistics("min", zun::bench::Fastest);
  benchmark::RegisterBenchmark("LongPathDispatched", LongPathDispatched)
      ->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("min", zun::bench::Fastest);
  benchmark::RegisterBenchmark("LongPathCopied", LongPathCopied)
      ->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("min", zun::bench::Fastest);
}

void PrintSummary(const SummaryTimes& times) {
  // A time of 0 means that benchmark did not run in this invocation.
  auto seconds = [&times](const char* name) { return times.Seconds(name); };
  if (seconds("GetDispatched") == 0 || seconds("JsonDecoded") == 0 || seconds("MessagePackDecoded") == 0 ||
      seconds("RouteCompiledOnce") == 0) {
    return;  // a filtered run: no table
  }
  std::printf("\n%-44s %14s %14s %10s\n", "per request", "dispatcher", "directly", "figure");
  // The figure is dispatched minus direct time, in microseconds.
  std::printf("%-44s %12.2fus %12.3fus %8.2fus  (overhead, aim < 2us)\n",
              "(a) GET, path + 2 query parameters", seconds("GetDispatched") * 1e6,
              seconds("GetDirect") * 1e6, (seconds("GetDispatched") - seconds("GetDirect")) * 1e6);
  // The figure is a ratio. For example, 1100us dispatched against 1000us decoding gives 1.100x.
  std::printf("%-44s %12.1fus %12.1fus %9.3fx  (aim <= 1.15)\n", "(b) POST twitter.json body",
              seconds("PostJsonDispatched") * 1e6, seconds("JsonDecoded") * 1e6,
              seconds("PostJsonDispatched") / seconds("JsonDecoded"));
  std::printf("%-44s %12.1fus %12.1fus %9.3fx  (aim <= 1.15)\n", "(c) POST twitter.msgpack body",
              seconds("PostMessagePackDispatched") * 1e6, seconds("MessagePackDecoded") * 1e6,
              seconds("PostMessagePackDispatched") / seconds("MessagePackDecoded"));
  // Reversed relative to the rows above: the regex time over the compiled-route time, so higher
  // means the compiled route is faster.
  std::printf("%-44s %12.3fus %12.2fus %9.0fx  (per request / once, aim >= 50)\n",
              "(d) route compiled once vs std::regex", seconds("RouteCompiledOnce") * 1e6,
              seconds("RouteRegexPerRequest") * 1e6,
              seconds("RouteRegexPerRequest") / seconds("RouteCompiledOnce"));
  // The figure is the dispatched time alone, not a difference from the copy.
  std::printf("%-44s %12.3fms %12.3fms %9.2fms  (aim < 10ms)\n", "(e) path of one megabyte",
              seconds("LongPathDispatched") * 1e3, seconds("LongPathCopied") * 1e3,
              seconds("LongPathDispatched") * 1e3);
}

}  // namespace zun::bench
