#include <cstdio>

#include "platform/memory.hpp"
#include "ratio_reporter.hpp"

namespace tallyforge::bench {
namespace {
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
    const auto& t = reporter.times();
    const auto m = t.find(r.measured);
    const auto b = t.find(r.baseline);
    if (m == t.end() || b == t.end() || b->second == 0) continue;
    std::printf("  %-58s %10.2fx  (%s / %s)\n", r.label.c_str(), m->second / b->second,
                r.measured.c_str(), r.baseline.c_str());
  }
  benchmark::Shutdown();
}
