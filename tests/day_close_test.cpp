/*
 * Checks the closing figures of one local day: sales, money taken and paid back, returns, damages
 * and what the drawer gained. Rows are made through the app and then given UTC timestamps, so a
 * test decides on which side of local midnight each falls. One test works with fixed amounts, one
 * with the choice of day and its refusals, and one compares the close with sums computed in SQL
 * over a random history. The time zone in force decides which rows belong to a day, so it is set
 * before the close is asked for.
 */
#include "support/app_fixture.hpp"
#include "support/random_history.hpp"
#include "support/time_zone.hpp"

namespace tallyforge {
namespace {

class DayCloseTest : public testing::AppTest {
 protected:
  // Overwrites the timestamp of a single row. Callers pass last_id() of the same table, so the
  // call has to come before the next insert into that table, or the wrong row is moved.
  void date_row(const char* table, const char* column, std::int64_t id, const std::string& utc) {
    testing::date_row(app(), table, column, id, utc);
  }
  std::int64_t last_id(const char* table) { return testing::last_id(app(), table); }
};

TEST_F(DayCloseTest, SplitsTheDayByHowTheMoneyMoved) {
  // With this offset, local 10 June runs from 2026-06-09 23:00:00 to 2026-06-10 22:59:59 UTC.
  testing::TimeZone algiers("Africa/Algiers");  // UTC+1 all year
  app().SaveProduct(product("Milk", {"6130000000002"}, 60, 80));
  const Client karim = app().SaveClient("Karim");

  // In the day: a cash sale at half past midnight local time, a debt sale undone, a
  // payment, a return of goods alone and a damage.
  app().ProcessSale({{1, "Milk", 2, 60, 80}}, 0);
  date_row("sales", "sale_date", last_id("sales"), "2026-06-09 23:30:00");
  app().ProcessSale({{1, "Milk", 1, 60, 80}}, karim.id, "debt-sale");
  // Undoing leaves the sale's row in place and adds a row to returns, which is why both tables are
  // dated next. It must be dated before ProcessReturn adds a newer one.
  app().UndoSale("debt-sale", "wrong client");
  date_row("sales", "sale_date", last_id("sales"), "2026-06-10 12:00:00");
  date_row("returns", "return_date", last_id("returns"), "2026-06-10 12:05:00");
  app().AddPayment(karim.id, 50);
  date_row("payments", "payment_date", last_id("payments"), "2026-06-10 10:00:00");
  app().ProcessReturn(1, 1, "");
  date_row("returns", "return_date", last_id("returns"), "2026-06-10 11:00:00");
  app().RecordDamage(1, 1, "broken");
  // 23:59:59 local time, the last second that still counts.
  date_row("damages", "damage_date", last_id("damages"), "2026-06-10 22:59:59");
  // Out of it: one second before its first local second, and its end.
  app().ProcessSale({{1, "Milk", 5, 60, 80}}, 0);
  date_row("sales", "sale_date", last_id("sales"), "2026-06-09 22:59:59");
  app().ProcessSale({{1, "Milk", 7, 60, 80}}, 0);
  date_row("sales", "sale_date", last_id("sales"), "2026-06-10 23:00:00");

  const DayClose close = app().GetDayClose("2026-06-10");
  EXPECT_EQ(close.day, "2026-06-10");
  // The undone sale is still counted here and in debt_sales; its reversal shows up among the
  // returns.
  EXPECT_EQ(close.sales_count, 2);
  // Three units sold at 80, less the undone sale and the returned unit: 80 remains.
  EXPECT_EQ(close.revenue, 240 - 80 - 80);
  // Three margins of 20, less the margins of the two returns and the full cost of the damaged
  // unit: -40.
  EXPECT_EQ(close.profit, 60 - 20 - 20 - 60);
  EXPECT_EQ(close.cash_sales, 160);
  EXPECT_EQ(close.debt_sales, 80);
  EXPECT_EQ(close.debt_payments, 50);
  EXPECT_EQ(close.returns_count, 2);
  EXPECT_EQ(close.returns_value, 160);
  EXPECT_EQ(close.returns_paid_back, 80);  // the undone debt sale came off Karim's debt
  EXPECT_EQ(close.damages_count, 1);
  EXPECT_EQ(close.damages_cost, 60);
  // Cash sales plus the debt payment less the cash paid back, 130. The debt sale and its undoing
  // move no cash.
  EXPECT_EQ(close.drawer, 160 + 50 - 80);

  // The sale stamped exactly at the end of 10 June opens the 11th: 7 x 80 = 560 in revenue and 7 x
  // 20 = 140 in profit.
  EXPECT_EQ(call("GetDayClose", R"(["2026-06-11"])"),
            R"({"day":"2026-06-11","sales_count":1,"revenue":560,"profit":140,"cash_sales":560,)"
            R"("debt_sales":0,"debt_payments":0,"returns_count":0,"returns_value":0,)"
            R"("returns_paid_back":0,"damages_count":0,"damages_cost":0,"drawer":560})");
}

TEST_F(DayCloseTest, TodayByDefaultAndOnlyRealDates) {
  app().SaveProduct(product("Milk", {"6130000000002"}, 60, 80));
  app().ProcessSale({{1, "Milk", 1, 60, 80}}, 0);
  const DayClose today = app().GetDayClose("");
  EXPECT_EQ(today.day, text("SELECT date('now', 'localtime')"));
  EXPECT_EQ(today.sales_count, 1);
  EXPECT_EQ(today.drawer, 80);
  // A day missing from the calendar, as 2026 is no leap year, then another date format, then a
  // valid date followed by extra text.
  for (const char* bad : {"2026-02-29", "10/06/2026", "2026-06-10'--"}) {
    EXPECT_EQ(call("GetDayClose", std::string("[\"") + bad + "\"]"),
              std::string("error: invalid day '") + bad +
                  "': expected a day from 2000-01-01 to 2100-12-31");
    // The refusal carries the same facts as the sentence, as a code with named values.
    EXPECT_EQ(refusal("GetDayClose", std::string("[\"") + bad + "\"]"),
              std::string("invalid_day day=") + bad + " first=2000-01-01 last=2100-12-31");
  }
}

// Random days of sales, debts, payments, returns, undone sales and damages around
// midnight, then new prices and a deleted product: every close equals the sums of the
// rows the store's own 'localtime' puts in that day.
TEST_F(DayCloseTest, EqualsTheSumsOfTheDaysRowsAfterRandomHistories) {
  testing::TimeZone zone("UTC");
  // Instants from 2026-03-28 20:00 to 2026-03-30 04:00 UTC: Paris's clock change inside.
  testing::make_random_history(app(), 1774728000, 32 * 3600);
  // Prices change after the history is made, so a close that used the wrong one of the current
  // price and the price stored in a row would differ from the sums below.
  Product changed = app().GetProductByBarcode("6130000000011");
  changed.sell_price = 99.5;
  changed.cost_price = 51;
  app().SaveProduct(changed);
  app().DeleteProduct(4);

  // The same rows are regrouped for each zone without being rewritten. A row at 2026-03-28 23:30
  // UTC belongs to the 29th in Paris and Algiers but to the 28th in UTC, and the 29th in Paris
  // lasts 23 hours.
  for (const char* zone_name : {"Europe/Paris", "Africa/Algiers", "UTC"}) {
    testing::TimeZone::set(zone_name);
    for (const char* day : {"2026-03-28", "2026-03-29", "2026-03-30"}) {
      const std::string in_day = "date(%, 'localtime') = '" + std::string(day) + "'";
      // Puts the column in place of the % in a copy of the template, giving for instance
      // date(sale_date, 'localtime') = '2026-03-29'. Queries that join tables pass a qualified
      // name such as r.return_date.
      auto where = [&](const char* column) {
        std::string w = in_day;
        w.replace(w.find('%'), 1, column);
        return w;
      };
      const double sales = number("SELECT COUNT(*) FROM sales WHERE " + where("sale_date"));
      // TOTAL gives 0.0 for a day without rows, where SUM would give NULL.
      const double sold =
          number("SELECT TOTAL(total_price) FROM sales WHERE " + where("sale_date"));
      const double cash = number(
          "SELECT TOTAL(total_price) FROM sales WHERE client_id IS NULL AND " + where("sale_date"));
      const double margin =
          number("SELECT TOTAL(total_profit) FROM sales WHERE " + where("sale_date"));
      const double paid =
          number("SELECT TOTAL(amount) FROM payments WHERE " + where("payment_date"));
      // Goods returned without a sale are valued at the product's current price, or at the price
      // kept in the return when the join finds no product.
      const double goods_back = number(
          "SELECT TOTAL(r.quantity * COALESCE(p.sell_price, r.sell_price)) FROM returns r "
          "LEFT JOIN products p ON p.id = r.product_id WHERE r.sale_id IS NULL AND " +
          where("r.return_date"));
      const double goods_margin = number(
          "SELECT TOTAL(r.quantity * (COALESCE(p.sell_price, r.sell_price) - "
          "COALESCE(p.cost_price, r.cost_price))) FROM returns r LEFT JOIN products p "
          "ON p.id = r.product_id WHERE r.sale_id IS NULL AND " +
          where("r.return_date"));
      // A return tied to a sale uses its recorded amount, or quantity times the stored price when
      // there is none; current prices play no part.
      const double undone = number(
          "SELECT TOTAL(COALESCE(amount, quantity * sell_price)) FROM returns WHERE "
          "sale_id IS NOT NULL AND " +
          where("return_date"));
      // The join to sales finds whether the undone sale was a cash one, since an undone debt sale
      // takes nothing out of the drawer.
      const double undone_cash = number(
          "SELECT TOTAL(COALESCE(r.amount, r.quantity * r.sell_price)) FROM returns r "
          "JOIN sales s ON s.id = r.sale_id "
          "WHERE s.client_id IS NULL AND " +
          where("r.return_date"));
      // Lines with an id of 0 or below, such as the -1 of a custom line, take nothing off the
      // profit when undone.
      const double undone_margin = number(
          "SELECT TOTAL(COALESCE(amount, quantity * sell_price) - quantity * cost_price) "
          "FROM returns WHERE sale_id IS NOT "
          "NULL "
          "AND product_id > 0 AND " +
          where("return_date"));
      const double lost = number(
          "SELECT TOTAL(d.quantity * COALESCE(p.cost_price, d.cost_price)) FROM damages d "
          "LEFT JOIN products p ON p.id = d.product_id WHERE " +
          where("d.damage_date"));

      const DayClose close = app().GetDayClose(day);
      const std::string at = std::string(zone_name) + " " + day;
      EXPECT_EQ(close.sales_count, static_cast<std::int64_t>(sales)) << at;
      // The amounts are doubles that may be added in another order, hence a tolerance instead of
      // equality.
      EXPECT_NEAR(close.revenue, sold - goods_back - undone, 1e-6) << at;
      EXPECT_NEAR(close.profit, margin - goods_margin - undone_margin - lost, 1e-6) << at;
      EXPECT_NEAR(close.cash_sales, cash, 1e-6) << at;
      EXPECT_NEAR(close.debt_sales, sold - cash, 1e-6) << at;
      EXPECT_NEAR(close.debt_payments, paid, 1e-6) << at;
      EXPECT_NEAR(close.returns_value, goods_back + undone, 1e-6) << at;
      EXPECT_NEAR(close.damages_cost, lost, 1e-6) << at;
      EXPECT_NEAR(close.drawer, cash + paid - goods_back - undone_cash, 1e-6) << at;
    }
  }

  // In UTC a day is also the statistics' custom period of that day.
  testing::TimeZone::set("UTC");
  const StatsSummary stats = app().GetStatistics("custom", "2026-03-29", "2026-03-29");
  const DayClose close = app().GetDayClose("2026-03-29");
  EXPECT_NEAR(close.revenue, stats.total_revenue, 1e-6);
  EXPECT_NEAR(close.profit, stats.total_profit, 1e-6);
  EXPECT_EQ(close.sales_count, stats.total_sales);
}

}  // namespace
}  // namespace tallyforge
