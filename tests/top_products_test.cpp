#include <map>

#include "support/app_fixture.hpp"
#include "support/random_history.hpp"

namespace tallyforge {
namespace {

using TopProductsTest = testing::AppTest;

struct Figures {
  double quantity = 0, revenue = 0, profit = 0;
};

// Each product's figures summed from the statistics' own rows of the period.
std::map<std::int64_t, Figures> from_rows(const StatsSummary& stats) {
  std::map<std::int64_t, Figures> sums;
  for (const Sale& row : stats.Sales) {
    for (const SaleItem& line : row.Items.value_or(std::vector<SaleItem>{})) {
      if (line.ProductID <= 0) continue;
      Figures& f = sums[line.ProductID];
      const double margin = (line.SellPrice - line.CostPrice) * line.Quantity;
      if (row.IsDamage) {
        f.profit -= line.Quantity * line.CostPrice;
      } else if (row.IsReturn) {
        f.quantity -= line.Quantity;
        f.revenue -= line.Quantity * line.SellPrice;
        f.profit -= margin;
      } else {
        f.quantity += line.Quantity;
        f.revenue += line.Quantity * line.SellPrice;
        f.profit += margin;
      }
    }
  }
  return sums;
}

TEST_F(TopProductsTest, EachProductsFiguresAreItsRowsInThePeriod) {
  const auto [from, to] = testing::make_recent_history(app());

  for (const auto& [period, start, end] :
       {std::tuple{"24h", "", ""}, std::tuple{"7d", "", ""}, std::tuple{"1m", "", ""},
        std::tuple{"custom", from.c_str(), to.c_str()}}) {
    const TopProducts top = app().GetTopProducts(period, start, end);
    const auto expected = from_rows(app().GetStatistics(period, start, end));
    ASSERT_EQ(top.ByRevenue.size(), expected.size()) << period;
    ASSERT_EQ(top.ByProfit.size(), expected.size()) << period;
    for (const TopProduct& p : top.ByRevenue) {
      const Figures& f = expected.at(p.ProductID);
      EXPECT_NEAR(p.Quantity, f.quantity, 1e-6) << period << " " << p.ProductID;
      EXPECT_NEAR(p.Revenue, f.revenue, 1e-6) << period << " " << p.ProductID;
      EXPECT_NEAR(p.Profit, f.profit, 1e-6) << period << " " << p.ProductID;
      // A product is named as it is now; a deleted one as it was sold (the history
      // sells every line as "x").
      EXPECT_EQ(p.Name, p.ProductID == 4 ? "x" : "P" + std::to_string(p.ProductID)) << period;
    }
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
  ASSERT_EQ(top.ByRevenue.size(), 10U);
  EXPECT_EQ(top.ByRevenue.front().Name, "P12");
  EXPECT_EQ(top.ByRevenue.back().Name, "P3");
  ASSERT_EQ(top.ByProfit.size(), 10U);
  EXPECT_EQ(top.ByProfit.front().Name, "P11");  // 66; P12 made 72 but lost 40
  EXPECT_EQ(top.ByProfit.front().Profit, 66);
  EXPECT_EQ(call("GetTopProducts", R"(["custom", "2001-01-01", "2001-01-31"])"),
            R"({"by_revenue":[],"by_profit":[]})");
}

}  // namespace
}  // namespace tallyforge
