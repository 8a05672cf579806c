// The operations on stores of a very busy shop, each against its floor (one bare SQL
// pass over the same rows, nothing encoded), and the literal way (one query per sale,
// no indexes) as the baseline to beat.

#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <random>

#include "ratio_reporter.hpp"
#include "shop_store.hpp"
#include "startup/startup.hpp"
#include "store/schema.hpp"
#include "store/transaction.hpp"
#include "support/temp_dir.hpp"

// Every sync that SQLite asks of the disk passes here, so a benchmark can count them.
namespace {
// Atomic because syncs may come from more than one thread.
std::atomic<long> g_syncs{0};
}
// Defined in the program itself, this takes the place of the C library's function for calls
// resolved at link or load time. It goes straight to the kernel, since calling fsync here would
// call itself. On failure syscall returns -1 and sets errno, so the caller sees what it would see
// from the library.
extern "C" int fsync(int fd) {
  g_syncs.fetch_add(1);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}
// SQLite may use either call depending on how it was built, so both add to the same count.
extern "C" int fdatasync(int fd) {
  g_syncs.fetch_add(1);
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace tallyforge::bench {
namespace {

// Each pair of size and index choice is built once, on first request, and kept until the program
// ends. Benchmarks asking for the same pair share one store, so whatever one of them writes, as
// BM_ProcessSale20Lines does, is there for those that run later. Call it before the timed loop, or
// the first iteration pays for the filling.
ShopStore& shop(int sales, bool with_indexes = true) {
  static std::map<std::pair<int, bool>, std::unique_ptr<ShopStore>> shops;
  auto& slot = shops[{sales, with_indexes}];
  if (!slot) slot = make_shop(sales, with_indexes);
  return *slot;
}

// Steps through every row of a query, reading each column once.
void bare_pass(Connection& c, const std::string& sql) {
  // Each value goes through DoNotOptimize, so the compiler cannot drop the reads whose cost is
  // being measured.
  auto s = c.prepare(sql);
  while (s.step()) {
    benchmark::DoNotOptimize(s.int64(0));
    benchmark::DoNotOptimize(s.text(1));
  }
}

// Encoding to JSON is timed with the operation; the floor below has none, so the ratio includes
// it.
void BM_GetCatalog(benchmark::State& state) {
  App& app = *shop(3000).app;
  for (auto _ : state) benchmark::DoNotOptimize(to_json_text(app.GetCatalog()));
}
BENCHMARK(BM_GetCatalog)->Unit(benchmark::kMillisecond);

// Barcodes are read in a pass of their own, because joining them would repeat a product's row for
// each of its codes. The connection is taken inside the loop and so belongs to the floor.
void BM_GetCatalogFloor(benchmark::State& state) {
  Store& store = shop(3000).app->store();
  for (auto _ : state) {
    auto c = store.connect();
    bare_pass(*c,
              "SELECT p.id, p.name, p.cost_price, p.sell_price, p.track_stock, p.stock_qty, "
              "p.is_weighable, q.sort_order FROM products p LEFT JOIN quick_sell_items q ON p.id = "
              "q.product_id");
    bare_pass(*c, "SELECT product_id, barcode FROM barcodes");
  }
}
BENCHMARK(BM_GetCatalogFloor)->Unit(benchmark::kMillisecond);

// The argument picks the store by its number of sales, so the two runs show how the time grows
// when the shop has ten times as many.
void BM_GetStatistics(benchmark::State& state) {
  App& app = *shop(static_cast<int>(state.range(0))).app;
  for (auto _ : state) benchmark::DoNotOptimize(to_json_text(app.GetStatistics("1m", "", "")));
}
BENCHMARK(BM_GetStatistics)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Reads the tables whole, with no date limit, and leaves out all grouping and adding up.
void BM_GetStatisticsFloor(benchmark::State& state) {
  Store& store = shop(static_cast<int>(state.range(0))).app->store();
  for (auto _ : state) {
    auto c = store.connect();
    bare_pass(*c, "SELECT id, sale_date, total_price, total_profit, client_id FROM sales");
    bare_pass(*c,
              "SELECT sale_id, name, product_id, quantity, cost_price, sell_price FROM sale_items");
    bare_pass(
        *c,
        "SELECT d.id, p.name, d.quantity FROM damages d JOIN products p ON p.id = d.product_id");
    bare_pass(
        *c,
        "SELECT r.id, p.name, r.quantity FROM returns r JOIN products p ON p.id = r.product_id");
  }
}
BENCHMARK(BM_GetStatisticsFloor)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// The literal way: one lines query per sale, on a store without the indexes.
void BM_GetStatisticsLiteral(benchmark::State& state) {
  // The `false` selects a separate store, so the missing indexes do not slow the other benchmarks.
  Store& store = shop(3000, false).app->store();
  for (auto _ : state) {
    auto c = store.connect();
    // The ids are collected first, then each gets its own query: 3,000 sales in the month would
    // mean 3,001 queries.
    std::vector<std::int64_t> ids;
    auto sales = c->prepare(
        "SELECT s.id, datetime(s.sale_date, 'localtime'), s.total_price, s.total_profit, "
        "COALESCE(s.client_id, 0), COALESCE(c.name, '') FROM sales s LEFT JOIN clients c "
        "ON s.client_id = c.id WHERE s.sale_date >= datetime('now', '-1 month')");
    while (sales.step()) ids.push_back(sales.int64(0));
    for (const auto id : ids) {
      // Prepared anew for every sale, so the cost of preparing is part of what this way costs.
      auto lines = c->prepare(
          "SELECT product_id, name, quantity, cost_price, sell_price FROM sale_items WHERE sale_id "
          "= ?");
      lines.bind(id);
      while (lines.step()) benchmark::DoNotOptimize(lines.text(1));
    }
  }
}
// The fixed count becomes part of the run's name, "/iterations:1", which the ratio below has to
// spell out.
BENCHMARK(BM_GetStatisticsLiteral)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GetClients(benchmark::State& state) {
  App& app = *shop(30000).app;
  for (auto _ : state) benchmark::DoNotOptimize(to_json_text(app.GetClients()));
}
BENCHMARK(BM_GetClients)->Unit(benchmark::kMillisecond);

// Reads the credit sales and the payments row by row but does not sum them per client. Sales
// without a client are left out.
void BM_GetClientsFloor(benchmark::State& state) {
  Store& store = shop(30000).app->store();
  for (auto _ : state) {
    auto c = store.connect();
    bare_pass(*c, "SELECT id, name FROM clients");
    bare_pass(*c, "SELECT client_id, total_price FROM sales WHERE client_id IS NOT NULL");
    bare_pass(*c, "SELECT client_id, amount FROM payments");
  }
}
BENCHMARK(BM_GetClientsFloor)->Unit(benchmark::kMillisecond);

// Uses the client that make_shop recorded as the busiest, so the history is a long one and not a
// typical one.
void BM_GetClientHistory(benchmark::State& state) {
  ShopStore& s = shop(30000);
  for (auto _ : state)
    benchmark::DoNotOptimize(to_json_text(s.app->GetClientHistory(s.busiest_client)));
}
BENCHMARK(BM_GetClientHistory)->Unit(benchmark::kMillisecond);

void BM_GetClientHistoryFloor(benchmark::State& state) {
  ShopStore& s = shop(30000);
  // bare_pass binds no values, so the id is written into the SQL text; it comes from a number, not
  // from typed input.
  const std::string id = std::to_string(s.busiest_client);
  for (auto _ : state) {
    auto c = s.app->store().connect();
    bare_pass(*c, "SELECT id, sale_date, total_price FROM sales WHERE client_id = " + id);
    bare_pass(*c,
              "SELECT sale_id, name, quantity FROM sale_items WHERE sale_id IN "
              "(SELECT id FROM sales WHERE client_id = " +
                  id + ")");
    bare_pass(*c, "SELECT id, payment_date, amount FROM payments WHERE client_id = " + id);
  }
}
BENCHMARK(BM_GetClientHistoryFloor)->Unit(benchmark::kMillisecond);

// A 20-line sale: its latency, and the disk syncs it costs.
void sell_20_lines(benchmark::State& state, App& app) {
  // Twenty different products, ids 7, 14 and so on up to 140, one unit each. The list is built
  // outside the loop, so only the sale is timed.
  std::vector<SaleItem> lines;
  for (int i = 1; i <= 20; ++i) lines.push_back({i * 7, "منتج", 1, 50, 60});
  // The counter runs for the whole process and is never reset, so only the difference counts: 30
  // syncs over 10 sales give 3 per sale. A sync made by another thread meanwhile would be
  // included.
  const long syncs_before = g_syncs.load();
  for (auto _ : state) app.ProcessSale(lines, 0);
  state.counters["fsyncs_per_sale"] =
      static_cast<double>(g_syncs.load() - syncs_before) / static_cast<double>(state.iterations());
}

// Every iteration leaves a sale behind in the shared store, so it grows through the five
// repetitions.
void BM_ProcessSale20Lines(benchmark::State& state) { sell_20_lines(state, *shop(3000).app); }
BENCHMARK(BM_ProcessSale20Lines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same in a store whose sums are not kept beside the rows: what keeping them costs a
// sale.
void BM_ProcessSale20LinesWithoutKeptSums(benchmark::State& state) {
  // Static because the library calls this function several times, for each repetition and while it
  // settles the iteration count, and the store should be filled once. It does not come from
  // shop(3000), since dropping the sums there would change the store the other benchmarks share.
  static const auto without = [] {
    auto s = make_shop(3000, true);
    drop_kept_sums(*s->app);
    return s;
  }();
  sell_20_lines(state, *without->app);
}
BENCHMARK(BM_ProcessSale20LinesWithoutKeptSums)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Run names carry what each registration adds: "/3000" from Arg, "/iterations:1" from a fixed
// count, "/repeats:5_median" from the aggregates. Changing one of those settings means changing
// the name here, or main leaves the ratio out.
const bool registered = [] {
  register_ratio({"GetCatalog (10,000 products) / floor", "BM_GetCatalog", "BM_GetCatalogFloor"});
  register_ratio({"ProcessSale 20 lines / without the kept sums",
                  "BM_ProcessSale20Lines/repeats:5_median",
                  "BM_ProcessSale20LinesWithoutKeptSums/repeats:5_median"});
  register_ratio({"GetStatistics 1m, 3,000 sales / floor", "BM_GetStatistics/3000",
                  "BM_GetStatisticsFloor/3000"});
  register_ratio({"GetStatistics 1m, 30,000 sales / floor", "BM_GetStatistics/30000",
                  "BM_GetStatisticsFloor/30000"});
  // Not against a floor but one size against the other: about 10 means time grows in step with the
  // sales, and less means it grows more slowly.
  register_ratio({"GetStatistics 30,000 sales / 3,000 sales", "BM_GetStatistics/30000",
                  "BM_GetStatistics/3000"});
  // Here the literal way is the one measured and GetStatistics the baseline, so a larger number is
  // in favour of GetStatistics.
  register_ratio({"literal way, 3,000 sales / ours", "BM_GetStatisticsLiteral/iterations:1",
                  "BM_GetStatistics/3000"});
  register_ratio({"GetClients (300 clients) / floor", "BM_GetClients", "BM_GetClientsFloor"});
  register_ratio({"GetClientHistory (busiest client) / floor", "BM_GetClientHistory",
                  "BM_GetClientHistoryFloor"});
  return true;
}();

}  // namespace
}  // namespace tallyforge::bench
