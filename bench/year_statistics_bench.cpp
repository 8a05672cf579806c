// A busy year in the statistics view: 365,000 sales, dated as a till writes them. What a click on a
// period asks for (the totals, the chart, the top products, the first page of rows), each against
// its floor: the bare SQL of the same figures over the same rows, nothing encoded. The whole
// period's rows at once, as the view used to ask, for comparison.

#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"
#include "shop_store.hpp"
#include "store/transaction.hpp"

namespace tallyforge::bench {
namespace {

constexpr int kYearSales = 365000;
constexpr std::int64_t kFirstPage = 100;

struct Year {
  std::unique_ptr<ShopStore> shop = make_shop(kYearSales, true, kYearSeconds, SaleDates::AsWritten);
  std::string from;
  std::string to;
  Year() {
    auto c = shop->app->store().connect();
    auto s = c->prepare("SELECT date('now', '-365 days'), date('now')");
    s.step();
    from = s.text(0);
    to = s.text(1);
  }
  App& app() { return *shop->app; }
};

Year& year() {
  static Year y;
  return y;
}

// The custom period's bounds as the operations bind them.
void bind_year(Statement& s) { s.bind(year().from, year().to + " 23:59:59"); }

void step_all(Statement& s) {
  while (s.step()) benchmark::DoNotOptimize(s.real(1));
}

void BM_YearTotals(benchmark::State& state) {
  Year& y = year();
  for (auto _ : state) {
    benchmark::DoNotOptimize(to_json_text(y.app().GetStatisticsTotals("custom", y.from, y.to)));
  }
}
BENCHMARK(BM_YearTotals)->Unit(benchmark::kMillisecond);

void BM_YearTotalsFloor(benchmark::State& state) {
  for (auto _ : state) {
    auto c = year().app().store().connect();
    auto sales = c->prepare(
        "SELECT COUNT(*), TOTAL(total_price), TOTAL(total_profit) FROM sales WHERE sale_date >= "
        "? AND sale_date <= ?");
    bind_year(sales);
    step_all(sales);
    for (const char* sql :
         {"SELECT d.id, TOTAL(d.quantity * p.cost_price) FROM damages d JOIN products p ON "
          "p.id = d.product_id WHERE d.damage_date >= ? AND d.damage_date <= ?",
          "SELECT r.id, TOTAL(r.quantity * p.sell_price) FROM returns r JOIN products p ON "
          "p.id = r.product_id WHERE r.return_date >= ? AND r.return_date <= ?"}) {
      auto s = c->prepare(sql);
      bind_year(s);
      step_all(s);
    }
  }
}
BENCHMARK(BM_YearTotalsFloor)->Unit(benchmark::kMillisecond);

void BM_YearFirstPage(benchmark::State& state) {
  Year& y = year();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        to_json_text(y.app().GetStatisticsPage("custom", y.from, y.to, "", kFirstPage)));
  }
}
BENCHMARK(BM_YearFirstPage)->Unit(benchmark::kMillisecond);

// The rows of a first page, read bare: the newest hundred sales (and one more, to know
// whether a page follows) with their clients and lines, as many damages and returns of
// goods with their products, and the period's undone sales.
void BM_YearFirstPageFloor(benchmark::State& state) {
  for (auto _ : state) {
    auto c = year().app().store().connect();
    auto sales = c->prepare(
        "SELECT s.id, s.sale_date, s.total_price, s.total_profit, s.client_id, c.name FROM sales "
        "s LEFT JOIN clients c ON c.id = s.client_id WHERE s.sale_date >= ? AND s.sale_date <= ? "
        "ORDER BY s.sale_date DESC, s.id DESC LIMIT 101");
    bind_year(sales);
    std::int64_t first = 0;
    std::int64_t last = 0;
    while (sales.step()) {
      last = std::max(last, sales.int64(0));
      first = first == 0 ? sales.int64(0) : std::min(first, sales.int64(0));
      benchmark::DoNotOptimize(sales.text(1));
      benchmark::DoNotOptimize(sales.text(5));
    }
    auto lines = c->prepare(
        "SELECT sale_id, product_id, name, quantity, cost_price, sell_price FROM sale_items "
        "WHERE sale_id BETWEEN ? AND ? ORDER BY sale_id, id");
    lines.bind(first, last);
    while (lines.step()) benchmark::DoNotOptimize(lines.text(2));
    for (const char* events :
         {"SELECT d.id, d.damage_date, d.quantity, p.name, p.cost_price FROM damages d JOIN "
          "products p ON p.id = d.product_id WHERE d.damage_date >= ? AND d.damage_date <= ? "
          "ORDER BY d.damage_date DESC, d.id LIMIT 101",
          "SELECT r.id, r.return_date, r.quantity, p.name, p.sell_price FROM returns r JOIN "
          "products p ON p.id = r.product_id WHERE r.sale_id IS NULL AND r.return_date >= ? AND "
          "r.return_date <= ? ORDER BY r.return_date DESC, r.id LIMIT 101",
          "SELECT r.sale_id, r.return_date, r.name, r.quantity, r.sell_price, c.name FROM returns "
          "r JOIN sales s ON s.id = r.sale_id LEFT JOIN clients c ON c.id = s.client_id WHERE "
          "r.return_date >= ? AND r.return_date <= ? ORDER BY r.sale_id, r.id"}) {
      auto rows = c->prepare(events);
      bind_year(rows);
      while (rows.step()) benchmark::DoNotOptimize(rows.text(3));
    }
  }
}
BENCHMARK(BM_YearFirstPageFloor)->Unit(benchmark::kMillisecond);

void BM_YearChart(benchmark::State& state) {
  Year& y = year();
  for (auto _ : state) {
    benchmark::DoNotOptimize(to_json_text(y.app().GetSalesChart("custom", y.from, y.to)));
  }
}
BENCHMARK(BM_YearChart)->Unit(benchmark::kMillisecond);

// The year's takings month by month.
void BM_YearChartFloor(benchmark::State& state) {
  for (auto _ : state) {
    auto c = year().app().store().connect();
    auto s = c->prepare(
        "SELECT substr(sale_date, 1, 7), TOTAL(total_price), TOTAL(total_profit) FROM sales "
        "WHERE sale_date >= ? AND sale_date <= ? GROUP BY 1");
    bind_year(s);
    step_all(s);
  }
}
BENCHMARK(BM_YearChartFloor)->Unit(benchmark::kMillisecond);

void BM_YearTopProducts(benchmark::State& state) {
  Year& y = year();
  for (auto _ : state) {
    benchmark::DoNotOptimize(to_json_text(y.app().GetTopProducts("custom", y.from, y.to)));
  }
}
BENCHMARK(BM_YearTopProducts)->Unit(benchmark::kMillisecond);

// Each product's revenue over the year's lines.
void BM_YearTopProductsFloor(benchmark::State& state) {
  for (auto _ : state) {
    auto c = year().app().store().connect();
    auto s = c->prepare(
        "SELECT si.product_id, TOTAL(si.quantity * si.sell_price) FROM sale_items si JOIN sales "
        "s ON s.id = si.sale_id WHERE s.sale_date >= ? AND s.sale_date <= ? GROUP BY "
        "si.product_id");
    bind_year(s);
    step_all(s);
  }
}
BENCHMARK(BM_YearTopProductsFloor)->Unit(benchmark::kMillisecond);

// Every row of the year at once, as one answer.
void BM_YearWholeStatistics(benchmark::State& state) {
  Year& y = year();
  for (auto _ : state) {
    benchmark::DoNotOptimize(to_json_text(y.app().GetStatistics("custom", y.from, y.to)));
  }
}
BENCHMARK(BM_YearWholeStatistics)->Unit(benchmark::kMillisecond)->Iterations(1);

const bool registered = [] {
  register_ratio({"year of 365,000 sales: totals / floor", "BM_YearTotals", "BM_YearTotalsFloor"});
  register_ratio({"year: first page of rows / floor", "BM_YearFirstPage", "BM_YearFirstPageFloor"});
  register_ratio({"year: chart / floor", "BM_YearChart", "BM_YearChartFloor"});
  register_ratio({"year: top products / floor", "BM_YearTopProducts", "BM_YearTopProductsFloor"});
  register_ratio({"year: every row at once / totals + first page",
                  "BM_YearWholeStatistics/iterations:1", "BM_YearTotals"});
  return true;
}();

}  // namespace
}  // namespace tallyforge::bench
