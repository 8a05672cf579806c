// Backups of a busy year's store (350,000 sales): the snapshot beside a plain copy of
// the same file, and the longest a sale takes while a snapshot runs beside the longest
// it takes with none.

#include <benchmark/benchmark.h>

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

// As the schedule gives it: a store that keeps changing for two minutes is left alone.
backup::KeepGoing for_two_minutes() {
  return [until = Clock::now() + std::chrono::minutes(2)] { return Clock::now() < until; };
}

void BM_Snapshot(benchmark::State& state) {
  ShopStore& shop = year_shop();
  testing::TempDir out;
  for (auto _ : state) {
    backup::write_snapshot(store_of(shop), kShopPassphrase, out / "snapshot.db", for_two_minutes());
  }
  state.counters["store_MB"] = static_cast<double>(fs::file_size(store_of(shop))) / 1e6;
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond)->Iterations(2);

// The snapshot's own check (the quick one, 0) beside the full one that a restore runs (1).
void BM_CheckSnapshot(benchmark::State& state) {
  ShopStore& shop = year_shop();
  testing::TempDir out;
  backup::write_snapshot(store_of(shop), kShopPassphrase, out / "snapshot.db", for_two_minutes());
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

// A till ringing up sales of 4 lines, one every `pause` milliseconds, until told to stop.
// Every sale that commits during the copy makes it start again from its first page, so
// the pauses decide whether a snapshot of a large store can finish at all.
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
            longest_ = std::max(longest_, Clock::now() - start);
            ++sales_;
            std::this_thread::sleep_for(pause);
          }
        }) {}
  Till(const Till&) = delete;
  Till& operator=(const Till&) = delete;

  void stop() {
    selling_ = false;
    thread_.join();
  }
  double longest_ms() const { return std::chrono::duration<double, std::milli>(longest_).count(); }
  int sales() const { return sales_; }

 private:
  std::atomic<bool> selling_{true};
  Clock::duration longest_{};
  int sales_ = 0;
  std::thread thread_;
};

// The snapshot taken while the till sells; the counters give the longest sale.
void BM_SnapshotWhileSelling(benchmark::State& state) {
  ShopStore& shop = year_shop();
  testing::TempDir out;
  double longest = 0;
  int sales = 0;
  for (auto _ : state) {
    Till till(*shop.app, std::chrono::milliseconds(state.range(0)));
    try {
      backup::write_snapshot(store_of(shop), kShopPassphrase, out / "snapshot.db",
                             for_two_minutes());
    } catch (const backup::Cancelled&) {
      state.SkipWithError("the store kept changing: no snapshot within two minutes");
    }
    till.stop();
    longest = std::max(longest, till.longest_ms());
    sales += till.sales();
  }
  state.counters["longest_sale_ms"] = longest;
  state.counters["sales"] = sales;
}
BENCHMARK(BM_SnapshotWhileSelling)
    ->Arg(10000)
    ->Arg(3000)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same till for as long as a snapshot takes, with no snapshot: the floor.
void BM_SellingAlone(benchmark::State& state) {
  ShopStore& shop = year_shop();
  double longest = 0;
  for (auto _ : state) {
    Till till(*shop.app, std::chrono::milliseconds(state.range(0)));
    std::this_thread::sleep_for(std::chrono::seconds(10));
    till.stop();
    longest = std::max(longest, till.longest_ms());
  }
  state.counters["longest_sale_ms"] = longest;
}
BENCHMARK(BM_SellingAlone)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

const bool registered = [] {
  register_ratio({"snapshot (350,000 sales) / plain file copy", "BM_Snapshot/iterations:2",
                  "BM_FileCopy/iterations:2"});
  return true;
}();

}  // namespace
}  // namespace tallyforge::bench
