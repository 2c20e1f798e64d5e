// The summary every benchmark program prints after its runs. One reporter
// (bench_main.cpp) keeps each benchmark's time, and one `main` runs the
// program's benchmarks through it, then calls the program's PrintSummary.
//
// Which time stands for a benchmark: that of a single run; with
// --benchmark_repetitions=N that of the fastest repetition. On a machine
// whose other tenants come and go, the fastest of several repetitions is the
// one least disturbed, for our code and its anchor alike. Times are CPU
// time per iteration, in nanoseconds whatever unit a benchmark displays:
// wall time swings with the load of a shared machine.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zun::bench {

class SummaryTimes {
 public:
  // CPU nanoseconds per iteration of the benchmark `name` (as registered,
  // e.g. "BM_DeserializeYaml/twitter.yaml"); 0 when it did not run.
  [[nodiscard]] double Nanoseconds(const std::string& name) const {
    const auto found = nanoseconds_.find(name);
    return found == nanoseconds_.end() ? 0.0 : found->second;
  }
  [[nodiscard]] double Seconds(const std::string& name) const { return Nanoseconds(name) / 1e9; }
  // Every benchmark that ran, by name.
  [[nodiscard]] const std::map<std::string, double>& All() const { return nanoseconds_; }

  // Keeps the fastest time offered for `name`.
  void Offer(const std::string& name, double nanoseconds) {
    const auto [at, inserted] = nanoseconds_.try_emplace(name, nanoseconds);
    if (!inserted) at->second = std::min(at->second, nanoseconds);
  }

 private:
  std::map<std::string, double> nanoseconds_;
};

// The fastest repetition as an aggregate, for the console table:
// ->ComputeStatistics("min", zun::bench::Fastest).
[[nodiscard]] inline double Fastest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

// Each benchmark program defines these two.
// Registers the benchmarks made at run time (BENCHMARK() ones register
// themselves) and prepares the process; may do nothing.
void RegisterBenchmarks();
// Prints the program's summary table from the times of its runs.
void PrintSummary(const SummaryTimes& times);

}  // namespace zun::bench
