#include "support/app_fixture.hpp"

namespace tallyforge {
namespace {

class Statistics : public testing::AppTest {
 protected:
  // A product at cost 60 and price 80, a sale of it, a damage of 3 and a return of 2.
  void one_of_each() {
    app().SaveProduct(product("Milk", {"6130000000002"}, 60, 80));
    const Client karim = app().SaveClient("Karim");
    app().ProcessSale({{1, "Milk", 2, 60, 80}, {-1, "Custom", 1, 0, 50}}, karim.ID);
    app().RecordDamage(1, 3, "broken");
    app().ProcessReturn(1, 2, "");
    // One second for all three, so that their order depends on the ids alone: read once,
    // since the clock may pass a second between two statements.
    const std::string at = text("SELECT datetime('now', '-1 hour')");
    sql("UPDATE sales SET sale_date = '" + at + "'");
    sql("UPDATE damages SET damage_date = '" + at + "'");
    sql("UPDATE returns SET return_date = '" + at + "'");
  }
};

TEST_F(Statistics, EmptyPeriodHasZeroTotalsAndAnEmptyList) {
  EXPECT_EQ(call("GetStatistics", R"(["24h", "", ""])"),
            R"({"total_sales":0,"total_revenue":0,"total_profit":0,"sales":[]})");
}

TEST_F(Statistics, SalesDamagesAndReturnsAreMergedAndValuedAtCurrentPrices) {
  one_of_each();
  const StatsSummary s = app().GetStatistics("24h", "", "");
  EXPECT_EQ(s.TotalSales, 1);
  EXPECT_EQ(s.TotalRevenue, 210 - 160);
  EXPECT_EQ(s.TotalProfit, 40 - 180 - 40);
  ASSERT_EQ(s.Sales.size(), 3U);
  // Same second: sale 1, damage -1, return -10000001, by id.
  EXPECT_EQ(s.Sales[0].ID, 1);
  EXPECT_EQ(s.Sales[0].ClientName, "Karim");
  ASSERT_TRUE(s.Sales[0].Items);
  EXPECT_EQ(s.Sales[0].Items->size(), 2U);
  EXPECT_EQ(s.Sales[1].ID, -1);
  EXPECT_TRUE(s.Sales[1].IsDamage);
  EXPECT_EQ(s.Sales[1].TotalPrice, 0);
  EXPECT_EQ(s.Sales[1].TotalProfit, -180);
  EXPECT_EQ(s.Sales[1].Reason, "broken");
  EXPECT_EQ(s.Sales[2].ID, -10000001);
  EXPECT_TRUE(s.Sales[2].IsReturn);
  EXPECT_EQ(s.Sales[2].TotalPrice, 160);
  EXPECT_EQ(s.Sales[2].TotalProfit, 40);
  EXPECT_EQ(s.Sales[2].ClientID, 0);

  // New prices revalue the past damage and return, not the sale; a rename shows too.
  Product milk = app().GetProductByBarcode("6130000000002");
  milk.CostPrice = 70;
  milk.SellPrice = 100;
  app().SaveProduct(milk);
  app().UpdateClientName(1, "Karim B.");
  const StatsSummary after = app().GetStatistics("7d", "", "");
  EXPECT_EQ(after.TotalRevenue, 210 - 200);
  EXPECT_EQ(after.TotalProfit, 40 - 210 - 60);
  EXPECT_EQ(after.Sales[0].ClientName, "Karim B.");

  // A deleted product's damages and returns stay, at the name and prices it had then.
  app().DeleteProduct(1);
  const StatsSummary gone = app().GetStatistics("1m", "", "");
  ASSERT_EQ(gone.Sales.size(), 3U);
  EXPECT_EQ(gone.TotalRevenue, after.TotalRevenue);
  EXPECT_EQ(gone.TotalProfit, after.TotalProfit);
  EXPECT_EQ(gone.Sales[2].Items->front().Name, "Milk");
  EXPECT_EQ(gone.Sales[2].Items->front().SellPrice, 100);
  EXPECT_EQ(gone.Sales[2].Items->front().Amount, -200);
  EXPECT_EQ(gone.Sales[1].Items->front().Amount, -210);
  EXPECT_EQ(gone.Sales[1].Items->front().Profit, -210);
}

TEST_F(Statistics, PeriodsSelectByLocalDaysOrRollingWindows) {
  one_of_each();
  sql("UPDATE sales SET sale_date = '2024-05-31 23:59:59'");
  sql("UPDATE damages SET damage_date = '2024-06-01 00:00:00'");
  sql("UPDATE returns SET return_date = '2024-05-01 00:00:00'");
  struct Case {
    const char* period;
    const char* from;
    const char* to;
    std::vector<std::int64_t> ids;
  };
  const Case cases[] = {
      {"custom", "2024-05-01", "2024-05-31", {1, -10000001}},
      {"custom", "2024-06-01", "2024-06-01", {-1}},
      {"custom", "", "", {-1, 1, -10000001}},
      {"24h", "2024-05-01", "2024-05-31", {}},
      {"CUSTOM", "2024-05-01", "2024-05-31", {}},
      {"1m", "", "", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::int64_t> ids;
    for (const auto& row : app().GetStatistics(c.period, c.from, c.to).Sales) ids.push_back(row.ID);
    EXPECT_EQ(ids, c.ids) << c.period << " " << c.from << " " << c.to;
  }
  // Recent events fall in the rolling windows, old ones do not.
  sql("UPDATE sales SET sale_date = datetime('now', '-3 days')");
  EXPECT_EQ(app().GetStatistics("24h", "", "").TotalSales, 0);
  EXPECT_EQ(app().GetStatistics("7d", "", "").TotalSales, 1);
  EXPECT_EQ(app().GetStatistics("nonsense", "", "").TotalSales, 0);
  const StatsSummary damage_only = app().GetStatistics("custom", "2024-06-01", "2024-06-30");
  EXPECT_EQ(damage_only.TotalSales, 0);
  EXPECT_EQ(damage_only.TotalRevenue, 0);
  EXPECT_EQ(damage_only.TotalProfit, -180);
}

}  // namespace
}  // namespace tallyforge
