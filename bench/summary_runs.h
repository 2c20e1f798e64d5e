// Which benchmark runs feed a program's summary table. A single run does;
// with --benchmark_repetitions=N the median does, arriving after the single
// runs and replacing them, which steadies the ratios on a shared machine.
// Benchmarks that compute the fastest repetition ("min", with Fastest)
// report it after the median, and it replaces the median: on a machine whose
// other tenants come and go, the fastest of several repetitions is the one
// least disturbed, for the reader and its anchor alike.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zun::bench {

using Run = benchmark::BenchmarkReporter::Run;

[[nodiscard]] inline bool FeedsSummary(const Run& run) {
  return run.run_type == Run::RT_Iteration || run.aggregate_name == "median" || run.aggregate_name == "min";
}

// The fastest repetition, as an aggregate: ->ComputeStatistics("min", Fastest).
[[nodiscard]] inline double Fastest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

// The benchmark's name without the aggregate's suffix.
[[nodiscard]] inline std::string SummaryName(const Run& run) { return run.run_name.str(); }

}  // namespace zun::bench
