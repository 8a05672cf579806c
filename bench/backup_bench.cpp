// Backups of a busy year's store (350,000 sales, about 100 MB): the snapshot beside a
// plain copy of the same file, its checks, and how long a sale takes while snapshots run
// beside how long it takes with none.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "backup/snapshot.hpp"
#include "platform/files.hpp"
#include "ratio_reporter.hpp"
#include "shop_store.hpp"

namespace tallyforge::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kYearOfSales = 350000;

ShopStore& year_shop() {
  static const auto shop = make_shop(kYearOfSales, true);
  return *shop;
}

fs::path store_of(ShopStore& shop) { return shop.dir / "Database.db"; }

// As the schedule gives it: a snapshot not done within two minutes is given up.
backup::KeepGoing for_two_minutes() {
  return [until = Clock::now() + std::chrono::minutes(2)] { return Clock::now() < until; };
}

void BM_Snapshot(benchmark::State& state) {
  ShopStore& shop = year_shop();
  testing::TempDir out;
  for (auto _ : state) {
    backup::write_snapshot(shop.app->store(), kShopPassphrase, out / "snapshot.db",
                           for_two_minutes());
  }
  state.counters["store_MB"] = static_cast<double>(fs::file_size(store_of(shop))) / 1e6;
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond)->Iterations(2);

// The snapshot's own check (the quick one, 0) beside the full one that a restore runs (1).
void BM_CheckSnapshot(benchmark::State& state) {
  ShopStore& shop = year_shop();
  testing::TempDir out;
  backup::write_snapshot(shop.app->store(), kShopPassphrase, out / "snapshot.db",
                         for_two_minutes());
  const auto check = state.range(0) == 0 ? backup::Check::Quick : backup::Check::Full;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        backup::store_file_problem(out / "snapshot.db", kShopPassphrase, check, for_two_minutes()));
  }
}
BENCHMARK(BM_CheckSnapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: the file's bytes copied and synced under a temporary name, then renamed.
void BM_FileCopy(benchmark::State& state) {
  ShopStore& shop = year_shop();
  testing::TempDir out;
  for (auto _ : state) {
    fs::copy_file(store_of(shop), out / "copy.partial", fs::copy_options::overwrite_existing);
    platform::publish_file(out / "copy.partial", out / "copy.db");
  }
}
BENCHMARK(BM_FileCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

// A till ringing up sales of 4 lines, one every `pause` milliseconds, until told to stop;
// it keeps how long each sale took.
class Till {
 public:
  Till(App& app, std::chrono::milliseconds pause)
      : thread_([this, &app, pause] {
          const std::vector<SaleItem> lines{{1, "Bread", 2, 10, 15},
                                            {2, "Milk", 1, 80, 95},
                                            {3, "Sugar", 1, 120, 140},
                                            {4, "Tea", 1, 200, 260}};
          while (selling_) {
            const auto start = Clock::now();
            app.ProcessSale(lines, 0);
            waits_.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_for(pause);
          }
        }) {}
  Till(const Till&) = delete;
  Till& operator=(const Till&) = delete;

  // Stops and reports the sales in the benchmark's counters.
  void stop(benchmark::State& state) {
    selling_ = false;
    thread_.join();
    std::sort(waits_.begin(), waits_.end());
    state.counters["sales"] = static_cast<double>(waits_.size());
    state.counters["p99_sale_ms"] = waits_[waits_.size() * 99 / 100];
    state.counters["longest_sale_ms"] = waits_.back();
  }

 private:
  std::atomic<bool> selling_{true};
  std::vector<double> waits_;
  std::thread thread_;
};

// Sales every 100 ms for 20 seconds while snapshots are taken one after the other, so
// that every sale meets a snapshot in progress: what a sale waits for a snapshot. Each
// snapshot finishes however often sales commit.
void BM_SaleWaitDuringSnapshots(benchmark::State& state) {
  ShopStore& shop = year_shop();
  testing::TempDir out;
  ::sync();  // the dirty pages of earlier benchmarks must not slow these sales' syncs
  for (auto _ : state) {
    Till till(*shop.app, std::chrono::milliseconds(100));
    const auto until = Clock::now() + std::chrono::seconds(20);
    int finished = 0;
    int cut_short = 0;
    double longest_s = 0;
    while (Clock::now() < until) {
      const auto start = Clock::now();
      try {
        backup::write_snapshot(shop.app->store(), kShopPassphrase, out / "snapshot.db",
                               for_two_minutes());
        ++finished;
        longest_s =
            std::max(longest_s, std::chrono::duration<double>(Clock::now() - start).count());
      } catch (const backup::Cancelled&) {
        ++cut_short;
      }
    }
    till.stop(state);
    state.counters["snapshots_finished"] = finished;
    state.counters["snapshots_cut_short"] = cut_short;
    state.counters["longest_snapshot_s"] = longest_s;
  }
}
BENCHMARK(BM_SaleWaitDuringSnapshots)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same till for the same time with no snapshot: the floor.
void BM_SaleWaitAlone(benchmark::State& state) {
  ShopStore& shop = year_shop();
  ::sync();
  for (auto _ : state) {
    Till till(*shop.app, std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::seconds(20));
    till.stop(state);
  }
}
BENCHMARK(BM_SaleWaitAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

const bool registered = [] {
  register_ratio({"snapshot (350,000 sales) / plain file copy", "BM_Snapshot/iterations:2",
                  "BM_FileCopy/iterations:2"});
  register_ratio({"sale p99 during snapshots / with none",
                  "BM_SaleWaitDuringSnapshots/iterations:1", "BM_SaleWaitAlone/iterations:1",
                  "p99_sale_ms"});
  return true;
}();

}  // namespace
}  // namespace tallyforge::bench
