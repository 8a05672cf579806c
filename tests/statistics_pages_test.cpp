// The statistics a screen at a time: totals from sums in the store and rows read a page at
// a time must be exactly what the whole period's statistics hold, in the same order.

#include <gtest/gtest.h>

#include "app/json/json_text.hpp"
#include "support/app_fixture.hpp"
#include "support/random_history.hpp"
#include "support/time_zone.hpp"

namespace tallyforge {
namespace {

using StatisticsPages = testing::AppTest;

// Every page of the period, `limit` rows at a time, joined.
std::vector<Sale> all_pages(App& app, const char* period, const std::string& start,
                            const std::string& end, std::int64_t limit) {
  std::vector<Sale> rows;
  std::string after;
  for (int pages = 0;; ++pages) {
    StatsPage page = app.GetStatisticsPage(period, start, end, after, limit);
    EXPECT_LE(page.sales.size(), static_cast<std::size_t>(limit));
    for (Sale& row : page.sales) rows.push_back(std::move(row));
    if (page.next.empty()) break;
    EXPECT_FALSE(page.sales.empty());
    after = page.next;
    if (pages > 1000) {
      ADD_FAILURE() << "the pages never end";
      break;
    }
  }
  return rows;
}

TEST_F(StatisticsPages, TotalsAndPagesAreTheWholePeriodsStatistics) {
  // Algiers' time, as the shop's: stored dates are UTC, rows are shown in local time.
  const testing::TimeZone zone("Africa/Algiers");
  const auto [from, to] = testing::make_recent_history(app());
  // A sale, a damage and a return at one second, so that pages end inside a tie.
  const std::string tie = text("SELECT sale_date FROM sales ORDER BY id DESC LIMIT 1 OFFSET 3");
  sql("UPDATE sales SET sale_date = '" + tie + "' WHERE id IN (SELECT id FROM sales LIMIT 3)");
  sql("UPDATE damages SET damage_date = '" + tie + "' WHERE id = 1");
  sql("UPDATE returns SET return_date = '" + tie +
      "' WHERE id = (SELECT MIN(id) FROM returns "
      "WHERE sale_id IS NULL)");

  for (const auto& [period, start, end] :
       {std::tuple{"24h", "", ""}, std::tuple{"7d", "", ""}, std::tuple{"1m", "", ""},
        std::tuple{"custom", from.c_str(), to.c_str()},
        std::tuple{"custom", "2000-01-01", "2100-12-31"}}) {
    SCOPED_TRACE(std::string(period) + " " + start);
    const StatsSummary whole = app().GetStatistics(period, start, end);
    const StatsTotals totals = app().GetStatisticsTotals(period, start, end);
    EXPECT_EQ(totals.total_sales, whole.total_sales);
    EXPECT_NEAR(totals.total_revenue, whole.total_revenue, 1e-6);
    EXPECT_NEAR(totals.total_profit, whole.total_profit, 1e-6);
    for (const std::int64_t limit : {1, 2, 7, 500}) {
      SCOPED_TRACE(limit);
      EXPECT_EQ(to_json_text(all_pages(app(), period, start, end, limit)),
                to_json_text(whole.sales));
    }
  }
}

TEST_F(StatisticsPages, AnEmptyPeriodHasOnePageOfNothingAndBadArgumentsAreRefused) {
  const StatsPage empty = app().GetStatisticsPage("custom", "2001-01-01", "2001-01-02", "", 50);
  EXPECT_TRUE(empty.sales.empty());
  EXPECT_EQ(empty.next, "");
  EXPECT_EQ(call("GetStatisticsTotals", R"(["24h","",""])"),
            R"({"total_sales":0,"total_revenue":0,"total_profit":0})");

  struct Case {
    const char* arguments;
    const char* error;
  };
  const Case cases[] = {
      {R"(["24h","","","",0])", "a page of statistics holds 1 to 500 rows, not 0"},
      {R"(["24h","","","",501])", "a page of statistics holds 1 to 500 rows, not 501"},
      {R"(["24h","","","2026-01-01 10:00:00",50])",
       "'2026-01-01 10:00:00' is not where a page of statistics ends"},
      {R"(["24h","","","2026-01-01|x",50])",
       "'2026-01-01|x' is not where a page of statistics ends"},
      {R"(["24h","","","2026-01-01|",50])", "'2026-01-01|' is not where a page of statistics ends"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("GetStatisticsPage", c.arguments), std::string("error: ") + c.error);
    // The page sends neither: a call it cannot have made.
    EXPECT_EQ(refusal("GetStatisticsPage", c.arguments), "bad_call");
  }
}

}  // namespace
}  // namespace tallyforge
