#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tallyforge::bench {

// Console output as usual, and each run's time kept by name so that ratios against a
// baseline of the same run can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        times_[run.benchmark_name()] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;  // seconds per iteration
};

// A ratio printed after the run: name of the measured benchmark over its baseline.
struct Ratio {
  std::string label;
  std::string measured;
  std::string baseline;
};

void register_ratio(Ratio ratio);

}  // namespace tallyforge::bench
