/*
 * Runs the registered benchmarks, then prints how many times dearer one run was than another.
 * Pairs arrive through register_ratio before main starts, and main looks up both runs once the
 * benchmarks have finished.
 */
#include <cstdio>
#include <optional>
#include <string>

#include "platform/memory.hpp"
#include "ratio_reporter.hpp"

namespace tallyforge::bench {
namespace {
// A function-local static is built on first use, so static initialisers in other files can add to
// it whatever order they run in.
std::vector<Ratio>& ratios() {
  static std::vector<Ratio> all;
  return all;
}
}  // namespace

void register_ratio(Ratio ratio) { ratios().push_back(std::move(ratio)); }

}  // namespace tallyforge::bench

int main(int argc, char** argv) {
  using namespace tallyforge::bench;
  tallyforge::platform::keep_heap_warm();  // as the program does
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (same run):\n");
  for (const auto& r : ratios()) {
    const auto value = [&](const std::string& run) -> std::optional<double> {
      if (!r.counter.empty()) return reporter.counter(run, r.counter);
      const auto found = reporter.times().find(run);
      if (found == reporter.times().end()) return std::nullopt;
      return found->second;
    };
    const auto m = value(r.measured);
    const auto b = value(r.baseline);
    // A run that a filter left out has no value, so its ratio is skipped.
    if (!m || !b || *b == 0) continue;
    const std::string of = r.counter.empty() ? "" : " " + r.counter;
    std::printf("  %-58s %10.2fx  (%s / %s%s)\n", r.label.c_str(), *m / *b, r.measured.c_str(),
                r.baseline.c_str(), of.c_str());
  }
  benchmark::Shutdown();
}
