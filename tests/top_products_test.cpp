#include <map>

#include "support/app_fixture.hpp"
#include "support/random_history.hpp"

namespace tallyforge {
namespace {

struct Figures {
  double quantity = 0, revenue = 0, profit = 0;
};

// Each product's figures summed from the statistics' own rows of the period, each line
// worth what the account says.
std::map<std::int64_t, Figures> from_rows(const StatsSummary& stats) {
  std::map<std::int64_t, Figures> sums;
  for (const Sale& row : stats.sales) {
    for (const SaleItem& line : row.items.value_or(std::vector<SaleItem>{})) {
      if (line.product_id <= 0) continue;
      Figures& f = sums[line.product_id];
      f.profit += line.profit;
      if (row.is_damage) continue;
      f.quantity += row.is_return ? -line.quantity : line.quantity;
      f.revenue += line.amount;
    }
  }
  return sums;
}

struct TopProductsTest : testing::AppTest {
  // The kept sums are the account's sold lines, month by month and day by day.
  void expect_kept_sums_are_the_lines() {
    for (const auto& [table, span_length] :
         {std::pair{"product_months", "7"}, std::pair{"product_days", "10"}}) {
      const std::string row =
          "span || ' ' || product_id || ' ' || lines || ' ' || round(quantity, 6) || ' ' || "
          "round(revenue, 6) || ' ' || round(profit, 6)";
      const std::string kept = "SELECT group_concat(" + row + ", '; ') FROM (SELECT * FROM " +
                               table + " ORDER BY span, product_id)";
      const std::string lines =
          "SELECT group_concat(" + row + ", '; ') FROM (SELECT substr(at, 1, " + span_length +
          ") AS span, product_id, COUNT(*) AS lines, TOTAL(quantity) AS quantity, "
          "TOTAL(revenue) AS revenue, TOTAL(profit) AS profit FROM movements "
          "WHERE kind = 'sale' AND product_id > 0 GROUP BY 1, 2 ORDER BY 1, 2)";
      EXPECT_FALSE(text(kept).empty()) << table;
      EXPECT_EQ(text(kept), text(lines)) << table;
    }
  }

  // A product is named as it is now; the deleted one as it was sold (the history sells
  // every line as "x").
  void expect_the_rows_figures(const char* period, const char* start, const char* end,
                               std::int64_t deleted = 0) {
    SCOPED_TRACE(std::string(period) + " " + start + " " + end);
    const TopProducts top = app().GetTopProducts(period, start, end);
    const auto expected = from_rows(app().GetStatistics(period, start, end));
    ASSERT_EQ(top.by_revenue.size(), expected.size());
    ASSERT_EQ(top.by_profit.size(), expected.size());
    for (const TopProduct& p : top.by_revenue) {
      const Figures& f = expected.at(p.product_id);
      EXPECT_NEAR(p.quantity, f.quantity, 1e-6) << p.product_id;
      EXPECT_NEAR(p.revenue, f.revenue, 1e-6) << p.product_id;
      EXPECT_NEAR(p.profit, f.profit, 1e-6) << p.product_id;
      EXPECT_EQ(p.name, p.product_id == deleted ? "x" : "P" + std::to_string(p.product_id));
    }
  }
};

TEST_F(TopProductsTest, EachProductsFiguresAreItsRowsInThePeriod) {
  const auto [from, to] = testing::make_recent_history(app());
  expect_kept_sums_are_the_lines();
  for (const auto& [period, start, end] :
       {std::tuple{"24h", "", ""}, std::tuple{"7d", "", ""}, std::tuple{"1m", "", ""},
        std::tuple{"custom", from.c_str(), to.c_str()}}) {
    expect_the_rows_figures(period, start, end, 4);
  }
}

// Periods that hold whole months, whole days and hours at either end, or only some of
// them, over a history from 2026-01-20 to the end of March.
TEST_F(TopProductsTest, WholeMonthsDaysAndHoursOfAPeriodAddUpToItsRows) {
  testing::make_random_history(app(), 1768867200, 70 * 86400);
  expect_kept_sums_are_the_lines();
  for (const auto& [start, end] :
       {std::pair{"2026-01-25", "2026-03-20"}, std::pair{"2026-02-01", "2026-02-28"},
        std::pair{"2026-01-25 13:30:00", "2026-03-31"}, std::pair{"2026-02-10", "2026-02-12"},
        std::pair{"2026-02-10 23:00:00", "2026-02-10"}, std::pair{"2026-01-01", "2026-12-31"}}) {
    expect_the_rows_figures("custom", start, end);
  }
}

TEST_F(TopProductsTest, TheTenFirstByRevenueAndByProfit) {
  // Twelve products: revenue rises with the number, profit falls with it.
  for (int i = 1; i <= 12; ++i) {
    app().SaveProduct(product("P" + std::to_string(i), {"2000000000" + std::to_string(100 + i)},
                              100.0 - 5 * i, 100.0 + i));
  }
  std::vector<SaleItem> lines;
  for (int i = 1; i <= 12; ++i) lines.push_back({i, "x", 1, 100.0 - 5 * i, 100.0 + i});
  app().ProcessSale(lines, 0);
  app().RecordDamage(12, 1, "");  // P12 loses 40 of its 72

  const TopProducts top = app().GetTopProducts("24h", "", "");
  ASSERT_EQ(top.by_revenue.size(), 10U);
  EXPECT_EQ(top.by_revenue.front().name, "P12");
  EXPECT_EQ(top.by_revenue.back().name, "P3");
  ASSERT_EQ(top.by_profit.size(), 10U);
  EXPECT_EQ(top.by_profit.front().name, "P11");  // 66; P12 made 72 but lost 40
  EXPECT_EQ(top.by_profit.front().profit, 66);
  EXPECT_EQ(call("GetTopProducts", R"(["custom", "2001-01-01", "2001-01-31"])"),
            R"({"by_revenue":[],"by_profit":[]})");
}

}  // namespace
}  // namespace tallyforge
