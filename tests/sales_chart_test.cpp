#include <map>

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
  for (const ChartPoint& p : chart.points) {
    s.sales += p.sales;
    s.credit += p.credit;
    s.revenue += p.revenue;
    s.profit += p.profit;
    s.returns += p.returns;
    s.damages += p.damages;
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
      EXPECT_EQ(chart.bucket, c.bucket) << at;
      const Sums s = sum(chart);
      EXPECT_NEAR(s.revenue, stats.total_revenue, 1e-6) << at;
      EXPECT_NEAR(s.profit, stats.total_profit, 1e-6) << at;
      double sold = 0, credit = 0, returned = 0, damaged = 0;
      for (const Sale& row : stats.sales) {
        if (row.is_return) {
          returned += row.total_price;
        } else if (row.is_damage) {
          damaged -= row.total_profit;
        } else {
          sold += row.total_price;
          if (row.client_id > 0) credit += row.total_price;
        }
      }
      EXPECT_NEAR(s.sales, sold, 1e-6) << at;
      EXPECT_NEAR(s.credit, credit, 1e-6) << at;
      EXPECT_NEAR(s.returns, returned, 1e-6) << at;
      EXPECT_NEAR(s.damages, damaged, 1e-6) << at;
      // In order, one point each, none missing between the first and the last.
      for (std::size_t i = 1; i < chart.points.size(); ++i) {
        EXPECT_LT(chart.points[i - 1].start, chart.points[i].start) << at;
      }
    }
    EXPECT_GE(app().GetSalesChart("24h", "", "").points.size(), 24U) << zone;
    EXPECT_GE(app().GetSalesChart("7d", "", "").points.size(), 7U) << zone;
  }
}

// The sums kept per hour are the sales' own, and the chart and totals that read them agree
// with the rows point by point, whichever hour the period starts in and in a zone half an
// hour off UTC, where an hour of sales straddles two local days.
TEST_F(SalesChartTest, KeptHoursAgreeWithTheRowsPointByPoint) {
  testing::TimeZone restored("UTC");
  testing::make_random_history(app(), 1768867200, 70 * 86400);
  // 03:45 UTC is 00:15 of the next day in St John's, its hour starting the day before.
  testing::date_row(app(), "sales", "sale_date", 7, "2026-02-15 03:45:00");
  const std::string hour_row =
      "span || ' ' || sales || ' ' || round(revenue, 6) || ' ' || round(credit, 6) || ' ' || "
      "round(profit, 6)";
  EXPECT_EQ(text("SELECT group_concat(" + hour_row +
                 ", '; ') FROM (SELECT * FROM sale_hours "
                 "ORDER BY span)"),
            text("SELECT group_concat(" + hour_row +
                 ", '; ') FROM (SELECT substr(sale_date, 1, "
                 "13) AS span, COUNT(*) AS sales, TOTAL(total_price) AS revenue, TOTAL(CASE WHEN "
                 "client_id IS NOT NULL THEN total_price ELSE 0 END) AS credit, "
                 "TOTAL(total_profit) AS profit FROM sales GROUP BY 1 ORDER BY 1)"));

  // Sales just inside the fixed periods, in the hour that each period starts in.
  for (const auto& [id, since] :
       {std::pair{8, "-1 day"}, std::pair{9, "-7 days"}, std::pair{10, "-1 month"}}) {
    sql("UPDATE sales SET sale_date = datetime('now', '" + std::string(since) +
        "', '+5 seconds') WHERE id = " + std::to_string(id));
  }
  const std::string cut = text("SELECT sale_date FROM sales ORDER BY sale_date LIMIT 1 OFFSET 20");
  for (const char* zone : {"Africa/Algiers", "America/St_Johns"}) {
    testing::TimeZone::set(zone);
    for (const auto& [period, start, end] :
         {std::tuple{"24h", "", ""}, std::tuple{"7d", "", ""}, std::tuple{"1m", "", ""},
          std::tuple{"custom", "2026-02-01", "2026-02-28"},
          std::tuple{"custom", "2026-02-15", "2026-02-15"},
          std::tuple{"custom", "2026-01-01", "2026-12-31"}}) {
      SCOPED_TRACE(std::string(zone) + " " + period + " " + start + " " + end);
      const SalesChart chart = app().GetSalesChart(period, start, end);
      const StatsSummary stats = app().GetStatistics(period, start, end);
      const StatsTotals totals = app().GetStatisticsTotals(period, start, end);
      EXPECT_EQ(totals.total_sales, stats.total_sales);
      EXPECT_NEAR(totals.total_revenue, stats.total_revenue, 1e-6);
      EXPECT_NEAR(totals.total_profit, stats.total_profit, 1e-6);
      const std::size_t key = chart.bucket == "month" ? 7 : chart.bucket == "day" ? 10 : 13;
      std::map<std::string, Sums> rows;
      for (const Sale& row : stats.sales) {
        if (row.is_return || row.is_damage) continue;
        Sums& s = rows[row.date.substr(0, key)];
        s.sales += row.total_price;
        if (row.client_id > 0) s.credit += row.total_price;
      }
      for (const ChartPoint& p : chart.points) {
        const std::string at = p.start.substr(0, key);
        EXPECT_NEAR(p.sales, rows[at].sales, 1e-6) << p.start;
        EXPECT_NEAR(p.credit, rows[at].credit, 1e-6) << p.start;
        rows.erase(at);
      }
      EXPECT_TRUE(rows.empty()) << rows.begin()->first;
    }
    // Custom starts within an hour, as the totals take them.
    for (const auto& [start, end] :
         {std::pair{cut, std::string("2026-03-31")},
          std::pair{std::string("2026-02-10 23:00:00"), std::string("2026-02-10")}}) {
      const StatsSummary stats = app().GetStatistics("custom", start, end);
      const StatsTotals totals = app().GetStatisticsTotals("custom", start, end);
      EXPECT_EQ(totals.total_sales, stats.total_sales) << start;
      EXPECT_NEAR(totals.total_revenue, stats.total_revenue, 1e-6) << start;
    }
  }
}

TEST_F(SalesChartTest, PointsAreLocalHoursDaysOrMonthsWithTheEmptyOnesIn) {
  testing::TimeZone algiers("Africa/Algiers");
  app().SaveProduct(product("Milk", {"6130000000002"}, 60, 80));
  app().ProcessSale({{1, "Milk", 2, 60, 80}}, 0);
  testing::date_row(app(), "sales", "sale_date", 1, "2026-06-09 23:30:00");

  // The custom days are the PC's local days: half past eleven UTC on the 9th is half past
  // midnight on the 10th in Algiers, a day the period does not hold.
  const SalesChart days = app().GetSalesChart("custom", "2026-06-08", "2026-06-09");
  EXPECT_EQ(days.bucket, "day");
  ASSERT_EQ(days.points.size(), 2U);
  EXPECT_EQ(days.points[0].start, "2026-06-08");
  EXPECT_EQ(days.points[1].start, "2026-06-09");
  EXPECT_EQ(days.points[0].revenue + days.points[1].revenue, 0);
  const SalesChart next = app().GetSalesChart("custom", "2026-06-10", "2026-06-10");
  ASSERT_EQ(next.points.size(), 1U);
  EXPECT_EQ(next.points[0].revenue, 160);

  const SalesChart months = app().GetSalesChart("custom", "2026-01-01", "2026-08-31");
  EXPECT_EQ(months.bucket, "month");
  ASSERT_EQ(months.points.size(), 8U);
  EXPECT_EQ(months.points[0].start, "2026-01");
  EXPECT_EQ(months.points[5].start, "2026-06");
  EXPECT_EQ(months.points[5].profit, 40);

  app().ProcessSale({{1, "Milk", 1, 60, 80}}, 0);
  const SalesChart hours = app().GetSalesChart("24h", "", "");
  EXPECT_EQ(hours.bucket, "hour");
  ASSERT_GE(hours.points.size(), 24U);
  EXPECT_EQ(hours.points.back().start,
            text("SELECT strftime('%Y-%m-%d %H:00', 'now', 'localtime')"));
  EXPECT_EQ(hours.points.back().revenue, 80);

  EXPECT_EQ(call("GetSalesChart", R"(["custom", "2026-02-30x", "2026-03-01"])"),
            "error: invalid dates '2026-02-30x' to '2026-03-01': expected days from 2000-01-01 "
            "to 2100-12-31, the end not before the start");
  EXPECT_EQ(call("GetSalesChart", R"(["custom", "2026-06-11", "2026-06-11"])"),
            R"({"bucket":"day","points":[{"start":"2026-06-11","sales":0,"credit":0,"revenue":0,)"
            R"("profit":0,"returns":0,"damages":0}]})");
}

// Every operation that takes a period refuses days a shop's figures cannot be about, at
// once: the year 9999 once sent the chart's walk through the calendar round for ever.
TEST_F(SalesChartTest, DatesOutsideTheShopsYearsAreRefusedByEveryPeriodOperation) {
  const std::string refused =
      "': expected days from 2000-01-01 to 2100-12-31, the end not "
      "before the start";
  struct Case {
    const char* from;
    const char* to;
    bool ok;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"9999-12-30", "9999-12-31", false},
           {"1999-12-31", "2000-01-01", false},
           {"2026-06-10", "2026-06-09", false},
           {"2026-02-29", "2026-03-01", false},
           {"2000-01-01", "2100-12-31", true},
           {"2100-12-31", "2100-12-31", true},
       }) {
    const std::string dates = std::string(R"("custom", ")") + c.from + R"(", ")" + c.to + "\"";
    const std::string error =
        std::string("error: invalid dates '") + c.from + "' to '" + c.to + refused;
    for (const char* call_text :
         {"GetSalesChart", "GetStatistics", "GetStatisticsTotals", "GetTopProducts"}) {
      const std::string answer = call(call_text, "[" + dates + "]");
      if (c.ok) {
        EXPECT_EQ(answer.rfind("error", 0), std::string::npos) << call_text << " " << answer;
      } else {
        EXPECT_EQ(answer, error) << call_text;
        EXPECT_EQ(refusal(call_text, "[" + dates + "]"), std::string("invalid_dates start=") +
                                                             c.from + " end=" + c.to +
                                                             " first=2000-01-01 last=2100-12-31")
            << call_text;
      }
    }
    const std::string page = call("GetStatisticsPage", "[" + dates + R"(, "", 50])");
    EXPECT_EQ(page.rfind("error", 0) == 0, !c.ok) << page;
  }
  for (const char* day : {"9999-12-31", "1970-01-01", "2101-01-01"}) {
    EXPECT_EQ(call("GetDayClose", std::string("[\"") + day + "\"]"),
              std::string("error: invalid day '") + day +
                  "': expected a day from 2000-01-01 to 2100-12-31");
  }
}

}  // namespace
}  // namespace tallyforge
