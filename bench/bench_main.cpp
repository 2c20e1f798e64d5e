// The one `main` of the benchmark programs: registration, the runs through
// the summary reporter, and the program's summary table.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_summary.h"

namespace {

// Shows every run as the console does and offers the summary each time that
// can stand for a benchmark: each repetition's, and the "median" and "min"
// aggregates (all that arrives with --benchmark_report_aggregates_only).
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      const bool standsForTheBenchmark =
          run.run_type == Run::RT_Iteration || run.aggregate_name == "median" || run.aggregate_name == "min";
      if (!standsForTheBenchmark) continue;
      const double nanoseconds =
          run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      times_.Offer(run.run_name.str(), nanoseconds);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  [[nodiscard]] const zun::bench::SummaryTimes& Times() const { return times_; }

 private:
  zun::bench::SummaryTimes times_;
};

}  // namespace

int main(int argc, char** argv) {
  zun::bench::RegisterBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  zun::bench::PrintSummary(reporter.Times());
  return 0;
}
