// The close of a day: what came in, by how it was paid, and what the drawer should hold.

#include "app/app.hpp"
#include "app/local_date.hpp"
#include "app/operation_error.hpp"
#include "app/sales/undone_sales.hpp"
#include "store/transaction.hpp"

namespace tallyforge {

DayClose App::GetDayClose(const std::string& day) {
  DayClose close{.Day = day.empty() ? local_today() : day};
  const auto range = is_shop_day(close.Day) ? utc_range_of_local_day(close.Day) : std::nullopt;
  if (!range) {
    throw OperationError("invalid day '" + day + "': expected a day from " +
                         std::string(kFirstShopDay) + " to " + std::string(kLastShopDay));
  }

  auto c = db_->connect();
  // One snapshot, so that a sale made meanwhile is counted in every figure or in none.
  Transaction snapshot(*c, Transaction::Kind::Deferred);

  auto sales = c->prepare(
      "SELECT COUNT(*), TOTAL(total_price), TOTAL(total_profit), "
      "TOTAL(CASE WHEN client_id IS NULL THEN total_price END), "
      "TOTAL(CASE WHEN client_id IS NOT NULL THEN total_price END) "
      "FROM sales WHERE sale_date >= ? AND sale_date < ?");
  sales.bind(range->From, range->Until);
  sales.step();
  close.SalesCount = sales.int64(0);
  close.Revenue = sales.real(1);
  close.Profit = sales.real(2);
  close.CashSales = sales.real(3);
  close.DebtSales = sales.real(4);

  auto payments =
      c->prepare("SELECT TOTAL(amount) FROM payments WHERE payment_date >= ? AND payment_date < ?");
  payments.bind(range->From, range->Until);
  payments.step();
  close.DebtPayments = payments.real(0);

  // A return of goods alone is valued at the product's current prices and paid back in
  // cash; the statistics drop it once its product is deleted, and so does the close.
  auto returns = c->prepare(
      "SELECT COUNT(*), TOTAL(r.quantity * p.sell_price), "
      "TOTAL((p.sell_price - p.cost_price) * r.quantity) FROM returns r "
      "JOIN products p ON r.product_id = p.id "
      "WHERE r.sale_id IS NULL AND r.return_date >= ? AND r.return_date < ?");
  returns.bind(range->From, range->Until);
  returns.step();
  close.ReturnsCount = returns.int64(0);
  close.ReturnsValue = returns.real(1);
  close.ReturnsPaidBack = close.ReturnsValue;
  close.Revenue -= close.ReturnsValue;
  close.Profit -= returns.real(2);

  // An undone sale is one return at the prices it was sold for; one on credit comes off
  // the client's debt, not out of the drawer.
  auto undone_rows = c->prepare(undone_sales_query("r.return_date >= ? AND r.return_date < ?"));
  undone_rows.bind(range->From, range->Until);
  LocalDates local_date;
  for (const UndoneSale& undone : group_undone_sales(undone_rows, local_date)) {
    close.ReturnsCount += 1;
    close.ReturnsValue += undone.Value;
    if (undone.ClientID == 0) close.ReturnsPaidBack += undone.Value;
    close.Revenue -= undone.Value;
    close.Profit -= undone.Margin;
  }

  auto damages = c->prepare(
      "SELECT COUNT(*), TOTAL(d.quantity * p.cost_price) FROM damages d "
      "JOIN products p ON d.product_id = p.id WHERE d.damage_date >= ? AND d.damage_date < ?");
  damages.bind(range->From, range->Until);
  damages.step();
  close.DamagesCount = damages.int64(0);
  close.DamagesCost = damages.real(1);
  close.Profit -= close.DamagesCost;
  snapshot.commit();

  close.Drawer = close.CashSales + close.DebtPayments - close.ReturnsPaidBack;
  return close;
}

}  // namespace tallyforge
