#include "support/app_fixture.hpp"

namespace tallyforge {
namespace {

class Statistics : public testing::AppTest {
 protected:
  // A product at cost 60 and price 80, a sale of it, a damage of 3 and a return of 2.
  void one_of_each() {
    app().SaveProduct(product("Milk", {"6130000000002"}, 60, 80));
    const Client karim = app().SaveClient("Karim");
    app().ProcessSale({{1, "Milk", 2, 60, 80}, {-1, "Custom", 1, 0, 50}}, karim.id);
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
  EXPECT_EQ(s.total_sales, 1);
  EXPECT_EQ(s.total_revenue, 210 - 160);
  EXPECT_EQ(s.total_profit, 40 - 180 - 40);
  ASSERT_EQ(s.sales.size(), 3U);
  // Same second: sale 1, damage -1, return -10000001, by id.
  EXPECT_EQ(s.sales[0].id, 1);
  EXPECT_EQ(s.sales[0].client_name, "Karim");
  ASSERT_TRUE(s.sales[0].items);
  EXPECT_EQ(s.sales[0].items->size(), 2U);
  EXPECT_EQ(s.sales[1].id, -1);
  EXPECT_TRUE(s.sales[1].is_damage);
  EXPECT_EQ(s.sales[1].total_price, 0);
  EXPECT_EQ(s.sales[1].total_profit, -180);
  EXPECT_EQ(s.sales[1].reason, "broken");
  EXPECT_EQ(s.sales[2].id, -10000001);
  EXPECT_TRUE(s.sales[2].is_return);
  EXPECT_EQ(s.sales[2].total_price, 160);
  EXPECT_EQ(s.sales[2].total_profit, 40);
  EXPECT_EQ(s.sales[2].client_id, 0);

  // New prices revalue the past damage and return, not the sale; a rename shows too.
  Product milk = app().GetProductByBarcode("6130000000002");
  milk.cost_price = 70;
  milk.sell_price = 100;
  app().SaveProduct(milk);
  app().UpdateClientName(1, "Karim B.");
  const StatsSummary after = app().GetStatistics("7d", "", "");
  EXPECT_EQ(after.total_revenue, 210 - 200);
  EXPECT_EQ(after.total_profit, 40 - 210 - 60);
  EXPECT_EQ(after.sales[0].client_name, "Karim B.");

  // A deleted product's damages and returns stay, at the name and prices it had then.
  app().DeleteProduct(1);
  const StatsSummary gone = app().GetStatistics("1m", "", "");
  ASSERT_EQ(gone.sales.size(), 3U);
  EXPECT_EQ(gone.total_revenue, after.total_revenue);
  EXPECT_EQ(gone.total_profit, after.total_profit);
  EXPECT_EQ(gone.sales[2].items->front().name, "Milk");
  EXPECT_EQ(gone.sales[2].items->front().sell_price, 100);
  EXPECT_EQ(gone.sales[2].items->front().amount, -200);
  EXPECT_EQ(gone.sales[1].items->front().amount, -210);
  EXPECT_EQ(gone.sales[1].items->front().profit, -210);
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
    for (const auto& row : app().GetStatistics(c.period, c.from, c.to).sales) ids.push_back(row.id);
    EXPECT_EQ(ids, c.ids) << c.period << " " << c.from << " " << c.to;
  }
  // Recent events fall in the rolling windows, old ones do not.
  sql("UPDATE sales SET sale_date = datetime('now', '-3 days')");
  EXPECT_EQ(app().GetStatistics("24h", "", "").total_sales, 0);
  EXPECT_EQ(app().GetStatistics("7d", "", "").total_sales, 1);
  EXPECT_EQ(app().GetStatistics("nonsense", "", "").total_sales, 0);
  const StatsSummary damage_only = app().GetStatistics("custom", "2024-06-01", "2024-06-30");
  EXPECT_EQ(damage_only.total_sales, 0);
  EXPECT_EQ(damage_only.total_revenue, 0);
  EXPECT_EQ(damage_only.total_profit, -180);
}

}  // namespace
}  // namespace tallyforge
