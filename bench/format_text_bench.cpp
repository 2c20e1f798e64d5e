// FormatText against snprintf (raw, and with the std::string a caller would build)
// and against fmt::format, on a three-argument message; ratios to snprintf at the end.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "bench/bench_summary.h"
#include "diagnostics/format_text.h"

namespace {

// Namespace-scope constants, so all four benchmarks format the same two texts and one integer.
const std::string kArgumentName = "pageSize";
const std::string kFunctionName = "GetRecentMatches";
const int kPosition = 1234;

// FormatText fills numbered placeholders %1 to %3 with the same three values the others pass to
// %s, %s and %d.
void BM_FormatText(benchmark::State& state) {
  for (auto _ : state) {
    std::string text =
        zun::FormatText("Unknown argument '%1' for '%2' at %3.", kArgumentName, kFunctionName, kPosition);
    benchmark::DoNotOptimize(text);
  }
}

// Formats into a stack buffer with no allocation, the fastest of the four forms. Both the buffer
// and the length go to DoNotOptimize so the call is not dropped.
void BM_SnprintfRaw(benchmark::State& state) {
  for (auto _ : state) {
    char buffer[4096];
    const int length = std::snprintf(buffer, sizeof buffer, "Unknown argument '%s' for '%s' at %d.",
                                     kArgumentName.c_str(), kFunctionName.c_str(), kPosition);
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(length);
  }
}

// Adds the std::string a caller would build from the buffer. This is the like-for-like comparison
// for FormatText and fmt::format, which both return strings.
void BM_SnprintfString(benchmark::State& state) {
  for (auto _ : state) {
    char buffer[4096];
    const int length = std::snprintf(buffer, sizeof buffer, "Unknown argument '%s' for '%s' at %d.",
                                     kArgumentName.c_str(), kFunctionName.c_str(), kPosition);
    std::string text(buffer, static_cast<size_t>(length));
    benchmark::DoNotOptimize(text);
  }
}

void BM_FmtFormat(benchmark::State& state) {
  for (auto _ : state) {
    std::string text =
        fmt::format("Unknown argument '{}' for '{}' at {}.", kArgumentName, kFunctionName, kPosition);
    benchmark::DoNotOptimize(text);
  }
}

BENCHMARK(BM_FormatText);
BENCHMARK(BM_SnprintfRaw);
BENCHMARK(BM_SnprintfString);
BENCHMARK(BM_FmtFormat);

}  // namespace

namespace zun::bench {

void RegisterBenchmarks() {}

// Prints only when all four ran. FormatText is compared with both snprintf forms and fmt::format
// only with snprintf+string; for example 60 ns against 50 ns prints 1.20.
void PrintSummary(const SummaryTimes& times) {
  const double ours = times.Nanoseconds("BM_FormatText");
  const double raw = times.Nanoseconds("BM_SnprintfRaw");
  const double withString = times.Nanoseconds("BM_SnprintfString");
  const double library = times.Nanoseconds("BM_FmtFormat");
  if (ours == 0 || raw == 0 || withString == 0 || library == 0) return;
  std::printf("\nCPU ns per call: FormatText %.1f, snprintf %.1f, snprintf+string %.1f, fmt::format %.1f\n",
              ours, raw, withString, library);
  std::printf(
      "FormatText / (snprintf+string) = %.2f, FormatText / snprintf = %.2f, "
      "fmt::format / (snprintf+string) = %.2f\n",
      ours / withString, ours / raw, library / withString);
}

}  // namespace zun::bench
