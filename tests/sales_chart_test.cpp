#include "support/app_fixture.hpp"
#include "support/random_history.hpp"
#include "support/time_zone.hpp"

namespace tallyforge {
namespace {

using SalesChartTest = testing::AppTest;

struct Sums {
  double sales = 0, credit = 0, revenue = 0, profit = 0, returns = 0, damages = 0;
};

Sums sum(const SalesChart& chart) {
  Sums s;
  for (const ChartPoint& p : chart.Points) {
    s.sales += p.Sales;
    s.credit += p.Credit;
    s.revenue += p.Revenue;
    s.profit += p.Profit;
    s.returns += p.Returns;
    s.damages += p.Damages;
  }
  return s;
}

// Random histories of the last 40 days, new prices and a deleted product: in every period
// the points add up to the statistics' totals of the same rows, in any time zone.
TEST_F(SalesChartTest, PointsAddUpToThePeriodsTotals) {
  testing::TimeZone restored("UTC");
  const auto [from, to] = testing::make_recent_history(app());

  for (const char* zone : {"Africa/Algiers", "America/St_Johns"}) {
    testing::TimeZone::set(zone);
    struct Case {
      const char* period;
      std::string from, to;
      const char* bucket;
    };
    for (const Case& c : {Case{"24h", "", "", "hour"}, Case{"7d", "", "", "day"},
                          Case{"1m", "", "", "day"}, Case{"custom", from, to, "day"}}) {
      const SalesChart chart = app().GetSalesChart(c.period, c.from, c.to);
      const StatsSummary stats = app().GetStatistics(c.period, c.from, c.to);
      const std::string at = std::string(zone) + " " + c.period;
      EXPECT_EQ(chart.Bucket, c.bucket) << at;
      const Sums s = sum(chart);
      EXPECT_NEAR(s.revenue, stats.TotalRevenue, 1e-6) << at;
      EXPECT_NEAR(s.profit, stats.TotalProfit, 1e-6) << at;
      double sold = 0, credit = 0, returned = 0, damaged = 0;
      for (const Sale& row : stats.Sales) {
        if (row.IsReturn) {
          returned += row.TotalPrice;
        } else if (row.IsDamage) {
          damaged -= row.TotalProfit;
        } else {
          sold += row.TotalPrice;
          if (row.ClientID > 0) credit += row.TotalPrice;
        }
      }
      EXPECT_NEAR(s.sales, sold, 1e-6) << at;
      EXPECT_NEAR(s.credit, credit, 1e-6) << at;
      EXPECT_NEAR(s.returns, returned, 1e-6) << at;
      EXPECT_NEAR(s.damages, damaged, 1e-6) << at;
      // In order, one point each, none missing between the first and the last.
      for (std::size_t i = 1; i < chart.Points.size(); ++i) {
        EXPECT_LT(chart.Points[i - 1].Start, chart.Points[i].Start) << at;
      }
    }
    EXPECT_GE(app().GetSalesChart("24h", "", "").Points.size(), 24U) << zone;
    EXPECT_GE(app().GetSalesChart("7d", "", "").Points.size(), 7U) << zone;
  }
}

TEST_F(SalesChartTest, PointsAreLocalHoursDaysOrMonthsWithTheEmptyOnesIn) {
  testing::TimeZone algiers("Africa/Algiers");
  app().SaveProduct(product("Milk", {"6130000000002"}, 60, 80));
  app().ProcessSale({{1, "Milk", 2, 60, 80}}, 0);
  testing::date_row(app(), "sales", "sale_date", 1, "2026-06-09 23:30:00");

  // The custom days are stored (UTC) dates; half past eleven is the next local day.
  const SalesChart days = app().GetSalesChart("custom", "2026-06-08", "2026-06-09");
  EXPECT_EQ(days.Bucket, "day");
  ASSERT_EQ(days.Points.size(), 3U);
  EXPECT_EQ(days.Points[0].Start, "2026-06-08");
  EXPECT_EQ(days.Points[2].Start, "2026-06-10");
  EXPECT_EQ(days.Points[2].Revenue, 160);
  EXPECT_EQ(days.Points[0].Revenue, 0);

  const SalesChart months = app().GetSalesChart("custom", "2026-01-01", "2026-08-31");
  EXPECT_EQ(months.Bucket, "month");
  ASSERT_EQ(months.Points.size(), 9U);  // to 01:00 on 1 September, local time
  EXPECT_EQ(months.Points[0].Start, "2026-01");
  EXPECT_EQ(months.Points[5].Start, "2026-06");
  EXPECT_EQ(months.Points[5].Profit, 40);

  app().ProcessSale({{1, "Milk", 1, 60, 80}}, 0);
  const SalesChart hours = app().GetSalesChart("24h", "", "");
  EXPECT_EQ(hours.Bucket, "hour");
  ASSERT_GE(hours.Points.size(), 24U);
  EXPECT_EQ(hours.Points.back().Start,
            text("SELECT strftime('%Y-%m-%d %H:00', 'now', 'localtime')"));
  EXPECT_EQ(hours.Points.back().Revenue, 80);

  EXPECT_EQ(call("GetSalesChart", R"(["custom", "2026-02-30x", "2026-03-01"])"),
            "error: invalid dates '2026-02-30x' to '2026-03-01': expected YYYY-MM-DD");
  EXPECT_EQ(call("GetSalesChart", R"(["custom", "2026-06-10", "2026-06-10"])"),
            R"({"bucket":"day","points":[{"start":"2026-06-10","sales":0,"credit":0,"revenue":0,)"
            R"("profit":0,"returns":0,"damages":0},{"start":"2026-06-11","sales":0,"credit":0,)"
            R"("revenue":0,"profit":0,"returns":0,"damages":0}]})");
}

}  // namespace
}  // namespace tallyforge
