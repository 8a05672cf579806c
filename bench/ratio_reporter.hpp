#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tallyforge::bench {

// Console output as usual, and each run's time and counters kept by name so that ratios
// against a baseline of the same run can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        times_[run.benchmark_name()] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& [name, counter] : run.counters) {
          counters_[run.benchmark_name()][name] = counter.value;
        }
      }
    }
  }
  const std::map<std::string, double>& times() const { return times_; }
  // The named counter of a run; nothing when the run or its counter is missing.
  std::optional<double> counter(const std::string& run, const std::string& name) const {
    const auto found = counters_.find(run);
    if (found == counters_.end()) return std::nullopt;
    const auto value = found->second.find(name);
    if (value == found->second.end()) return std::nullopt;
    return value->second;
  }

 private:
  std::map<std::string, double> times_;  // seconds per iteration
  std::map<std::string, std::map<std::string, double>> counters_;
};

// A ratio printed after the run: name of the measured benchmark over its baseline, of
// their times or, when `counter` is named, of that counter.
struct Ratio {
  std::string label;
  std::string measured;
  std::string baseline;
  std::string counter;
};

void register_ratio(Ratio ratio);

}  // namespace tallyforge::bench
