// Every figure the owner sees, against direct sums over the account's one definition of
// what each movement is worth (the view movements).

#include <map>

#include "support/app_fixture.hpp"
#include "support/random_history.hpp"
#include "support/time_zone.hpp"

namespace tallyforge {
namespace {

struct Sums {
  double sales = 0, revenue = 0, profit = 0, cost = 0;
};

class AccountTest : public testing::AppTest {
 protected:
  // The account's sums over the movements meeting `where`, with its one text bound to ?.
  Sums sums(const std::string& where, const std::string& value = "") {
    auto c = app().store().connect();
    auto s = c->prepare(
        "SELECT COUNT(DISTINCT CASE WHEN kind = 'sale' THEN sale_id END), TOTAL(revenue), "
        "TOTAL(profit), TOTAL(cost) FROM movements WHERE " +
        where);
    if (where.find('?') != std::string::npos) s.bind(value);
    s.step();
    return Sums{s.real(0), s.real(1), s.real(2), s.real(3)};
  }

  // Every figure of a period equals the account's sums over the same movements.
  void expect_period(const char* period, const std::string& start, const std::string& end,
                     const std::string& where) {
    SCOPED_TRACE(std::string(period) + " " + start + " " + end);
    const Sums want = sums(where);
    const StatsSummary stats = app().GetStatistics(period, start, end);
    EXPECT_EQ(stats.total_sales, want.sales);
    EXPECT_NEAR(stats.total_revenue, want.revenue, 1e-6);
    EXPECT_NEAR(stats.total_profit, want.profit, 1e-6);

    // What the export writes, a line a row: its amounts add up to the period's figures.
    double exported_revenue = 0;
    double exported_profit = 0;
    for (const Sale& row : stats.sales) {
      for (const SaleItem& line : row.items.value_or(std::vector<SaleItem>{})) {
        if (!row.is_damage) exported_revenue += line.amount;
        exported_profit += line.profit;
      }
    }
    EXPECT_NEAR(exported_revenue, want.revenue, 1e-6);
    EXPECT_NEAR(exported_profit, want.profit, 1e-6);

    const StatsTotals totals = app().GetStatisticsTotals(period, start, end);
    EXPECT_EQ(totals.total_sales, want.sales);
    EXPECT_NEAR(totals.total_revenue, want.revenue, 1e-6);
    EXPECT_NEAR(totals.total_profit, want.profit, 1e-6);

    std::size_t paged = 0;
    std::string after;
    do {
      const StatsPage page = app().GetStatisticsPage(period, start, end, after, 7);
      paged += page.sales.size();
      after = page.next;
    } while (!after.empty());
    EXPECT_EQ(paged, stats.sales.size());

    const SalesChart chart = app().GetSalesChart(period, start, end);
    double chart_revenue = 0;
    double chart_profit = 0;
    for (const ChartPoint& p : chart.points) {
      chart_revenue += p.revenue;
      chart_profit += p.profit;
      if (chart.bucket == "day") {
        const Sums day = sums("day = ? AND " + where, p.start);
        EXPECT_NEAR(p.revenue, day.revenue, 1e-6) << p.start;
        EXPECT_NEAR(p.profit, day.profit, 1e-6) << p.start;
      }
    }
    EXPECT_NEAR(chart_revenue, want.revenue, 1e-6);
    EXPECT_NEAR(chart_profit, want.profit, 1e-6);

    const TopProducts top = app().GetTopProducts(period, start, end);
    for (const TopProduct& p : top.by_revenue) {
      const Sums product = sums("product_id = " + std::to_string(p.product_id) + " AND " + where);
      EXPECT_NEAR(p.revenue, product.revenue, 1e-6) << p.product_id;
      EXPECT_NEAR(p.profit, product.profit, 1e-6) << p.product_id;
    }
  }

  // A day's close is the account's sums over that local day.
  void expect_day_close(const std::string& day) {
    SCOPED_TRACE(day);
    const DayClose close = app().GetDayClose(day);
    const Sums all = sums("day = ?", day);
    EXPECT_EQ(close.sales_count, all.sales);
    EXPECT_NEAR(close.revenue, all.revenue, 1e-6);
    EXPECT_NEAR(close.profit, all.profit, 1e-6);
    EXPECT_NEAR(close.damages_cost, sums("kind = 'damage' AND day = ?", day).cost, 1e-6);
    EXPECT_NEAR(close.returns_value, -sums("kind IN ('return', 'undone') AND day = ?", day).revenue,
                1e-6);
  }

  // The kept sums of the sales per UTC hour are the account's sold lines.
  void expect_kept_hours() {
    const std::string kept = text(
        "SELECT group_concat(span || ' ' || round(revenue, 6) || ' ' || round(profit, 6), "
        "'; ') FROM (SELECT * FROM sale_hours ORDER BY span)");
    const std::string lines = text(
        "SELECT group_concat(span || ' ' || round(revenue, 6) || ' ' || round(profit, 6), '; ') "
        "FROM (SELECT substr(at, 1, 13) AS span, TOTAL(revenue) AS revenue, TOTAL(profit) AS "
        "profit FROM movements WHERE kind = 'sale' GROUP BY 1 ORDER BY 1)");
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(kept, lines);
  }

  void expect_client_balance() {
    const Sums owed = sums("kind IN ('sale', 'undone') AND client_id = 1");
    const double paid = number("SELECT TOTAL(amount) FROM payments WHERE client_id = 1");
    ASSERT_EQ(app().GetClients().size(), 1U);
    EXPECT_NEAR(app().GetClients()[0].balance, owed.revenue - paid, 1e-6);
    EXPECT_NEAR(app().GetClientHistory(1).balance, owed.revenue - paid, 1e-6);
  }
};

// The last forty days, with custom lines, undone sales, returns, damages, payments, a new
// price and a deleted product whose returns and damages stay: the rolling windows and a
// custom period of local days.
TEST_F(AccountTest, EveryFigureOfARecentHistoryIsTheAccountsSum) {
  for (const char* zone : {"Africa/Algiers", "Europe/Paris"}) {
    testing::TimeZone tz(zone);
    SCOPED_TRACE(zone);
    if (number("SELECT COUNT(*) FROM sales") == 0) testing::make_recent_history(app());
    ASSERT_GT(sums("kind = 'damage' AND product_id = 4").cost, 0);
    expect_period("24h", "", "", "at >= datetime('now', '-1 day')");
    expect_period("7d", "", "", "at >= datetime('now', '-7 days')");
    expect_period("1m", "", "", "at >= datetime('now', '-1 month')");
    const std::string from = text("SELECT date('now', 'localtime', '-20 days')");
    const std::string to = text("SELECT date('now', 'localtime', '-2 days')");
    expect_period("custom", from, to, "day >= '" + from + "' AND day <= '" + to + "'");
    expect_day_close(to);
    expect_kept_hours();
    expect_client_balance();
  }
}

// Days around midnight and a change of the clocks: a custom period of local days, each
// day's close and its chart point agree, in a zone with and one without summer time.
TEST_F(AccountTest, CustomPeriodsAreLocalDaysAcrossMidnightsAndClockChanges) {
  // Instants from 2026-03-28 20:00 to 2026-03-30 04:00 UTC: Paris's clock change inside.
  testing::make_random_history(app(), 1774728000, 32 * 3600);
  app().DeleteProduct(3);
  for (const char* zone : {"Europe/Paris", "Africa/Algiers"}) {
    testing::TimeZone tz(zone);
    SCOPED_TRACE(zone);
    for (const auto& [from, to] :
         {std::pair{"2026-03-28", "2026-03-30"}, std::pair{"2026-03-29", "2026-03-29"},
          std::pair{"2026-03-30", "2026-03-31"}}) {
      expect_period("custom", from, to,
                    std::string("day >= '") + from + "' AND day <= '" + to + "'");
    }
    for (const char* day : {"2026-03-28", "2026-03-29", "2026-03-30"}) expect_day_close(day);
  }
}

// Half past midnight in Algiers is the next day's, in every figure that takes a day.
TEST_F(AccountTest, ASaleAtHalfPastMidnightBelongsToThatLocalDay) {
  testing::TimeZone tz("Africa/Algiers");
  app().SaveProduct(product("Milk", {"6130000000002"}, 60, 80));
  app().ProcessSale({{1, "Milk", 1, 60, 80}}, 0);
  testing::date_row(app(), "sales", "sale_date", 1, "2026-06-01 23:30:00");

  EXPECT_EQ(app().GetStatisticsTotals("custom", "2026-06-02", "2026-06-02").total_revenue, 80);
  EXPECT_EQ(app().GetStatistics("custom", "2026-06-02", "2026-06-02").sales.size(), 1U);
  EXPECT_EQ(app().GetStatisticsTotals("custom", "2026-06-01", "2026-06-01").total_sales, 0);
  EXPECT_TRUE(app().GetStatistics("custom", "2026-06-01", "2026-06-01").sales.empty());
  EXPECT_EQ(app().GetDayClose("2026-06-02").revenue, 80);
  EXPECT_EQ(app().GetDayClose("2026-06-01").sales_count, 0);
  EXPECT_EQ(app().GetTopProducts("custom", "2026-06-02", "2026-06-02").by_revenue.size(), 1U);
  EXPECT_TRUE(app().GetTopProducts("custom", "2026-06-01", "2026-06-01").by_revenue.empty());
  const SalesChart chart = app().GetSalesChart("custom", "2026-06-01", "2026-06-02");
  ASSERT_EQ(chart.points.size(), 2U);
  EXPECT_EQ(chart.points[0].revenue, 0);
  EXPECT_EQ(chart.points[1].start, "2026-06-02");
  EXPECT_EQ(chart.points[1].revenue, 80);
}

// A line's worth is its amount as the till charged it: the sale's total, its lines and
// their undoing agree to the centime, and a custom line adds no profit.
TEST_F(AccountTest, ALinesWorthIsItsChargedAmountAndUndoingTakesBackTheSame) {
  app().SaveProduct(product("Cheese", {"6130000000002"}, 1000, 1799.99));
  app().ProcessSale({{1, "Cheese", 0.347, 1000, 1799.99}, {-1, "Custom", 1, 0, 20}}, 0, "s-1");
  const StatsSummary sold = app().GetStatistics("24h", "", "");
  ASSERT_EQ(sold.sales.size(), 1U);
  EXPECT_EQ(sold.total_revenue, 624.6 + 20);  // 0.347 kg at 1799.99 is 624.59653
  EXPECT_NEAR(sold.total_profit, 624.6 - 347, 1e-9);
  EXPECT_EQ(sold.sales[0].items->at(0).amount, 624.6);
  EXPECT_EQ(sold.sales[0].items->at(1).profit, 0);

  app().UndoSale("s-1", "");
  const StatsSummary undone = app().GetStatistics("24h", "", "");
  EXPECT_NEAR(undone.total_revenue, 0, 1e-9);
  EXPECT_NEAR(undone.total_profit, 0, 1e-9);
}

}  // namespace
}  // namespace tallyforge
