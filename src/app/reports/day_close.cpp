// The close of a day: what came in, by how it was paid, and what the drawer should hold.

#include "app/app.hpp"
#include "app/local_date.hpp"
#include "app/operation_error.hpp"

namespace tallyforge {

DayClose App::GetDayClose(const std::string& day) {
  DayClose close{.day = day.empty() ? local_today() : day};
  const auto range = is_shop_day(close.day) ? utc_range_of_local_day(close.day) : std::nullopt;
  if (!range) {
    throw OperationError(
        "invalid_day",
        "invalid day '" + day + "': expected a day from " + std::string(kFirstShopDay) + " to " +
            std::string(kLastShopDay),
        {{"day", day}, {"first", std::string(kFirstShopDay)}, {"last", std::string(kLastShopDay)}});
  }

  db_->read([&](Connection& c) {
    auto sales = c.prepare(
        "SELECT COUNT(*), TOTAL(total_price), TOTAL(total_profit), "
        "TOTAL(CASE WHEN client_id IS NULL THEN total_price END), "
        "TOTAL(CASE WHEN client_id IS NOT NULL THEN total_price END) "
        "FROM sales WHERE sale_date >= ? AND sale_date < ?");
    sales.bind(range->from, range->until);
    sales.step();
    close.sales_count = sales.int64(0);
    close.revenue = sales.real(1);
    close.profit = sales.real(2);
    close.cash_sales = sales.real(3);
    close.debt_sales = sales.real(4);

    auto payments = c.prepare(
        "SELECT TOTAL(amount) FROM payments WHERE payment_date >= ? AND payment_date < ?");
    payments.bind(range->from, range->until);
    payments.step();
    close.debt_payments = payments.real(0);

    // Everything else the account holds for the day. A return of goods alone is paid back
    // in cash; an undone sale on credit comes off the client's debt, not out of the drawer.
    // Undone lines count as one return per sale.
    auto others = c.prepare(
        "SELECT kind, COUNT(DISTINCT CASE kind WHEN 'undone' THEN sale_id ELSE id END), "
        "TOTAL(revenue), TOTAL(cost), TOTAL(profit), "
        "TOTAL(CASE WHEN client_id IS NULL THEN revenue END) FROM movements "
        "WHERE kind <> 'sale' AND at >= ? AND at < ? GROUP BY kind");
    others.bind(range->from, range->until);
    while (others.step()) {
      const std::string kind = others.text(0);
      close.revenue += others.real(2);
      close.profit += others.real(4);
      if (kind == "damage") {
        close.damages_count += others.int64(1);
        close.damages_cost += others.real(3);
      } else {
        close.returns_count += others.int64(1);
        close.returns_value -= others.real(2);
        close.returns_paid_back -= others.real(5);
      }
    }
  });

  close.drawer = close.cash_sales + close.debt_payments - close.returns_paid_back;
  return close;
}

}  // namespace tallyforge
