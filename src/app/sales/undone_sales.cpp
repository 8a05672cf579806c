/*
 * Builds the query for the account's undone lines and folds its rows into one entry per sale. The
 * grouping reads columns by position and relies on the query's sort, so the two must change
 * together.
 */
#include "app/sales/undone_sales.hpp"

namespace tallyforge {

// The condition enters the WHERE clause as it stands. The LEFT JOIN keeps lines without a client,
// which read as id 0 and an empty name.
std::string undone_sales_query(const std::string& condition) {
  return "SELECT m.sale_id, m.id, m.at, m.product_id, m.name, m.quantity, m.cost_price, "
         "m.sell_price, m.reason, COALESCE(m.client_id, 0), COALESCE(c.name, ''), m.revenue, "
         "m.profit FROM undone_lines m LEFT JOIN clients c ON m.client_id = c.id WHERE " +
         condition + " ORDER BY m.sale_id, m.id";
}

std::vector<UndoneSale> group_undone_sales(Statement& rows, LocalDates& local_date) {
  std::vector<UndoneSale> undone;
  while (rows.step()) {
    const std::int64_t sale_id = rows.int64(0);
    // Only the last entry is compared, so a sale's rows must be adjacent: sale ids 4, 4, 7 give
    // two entries, but 4, 7, 4 would give three.
    if (undone.empty() || undone.back().sale_id != sale_id) {
      undone.push_back(UndoneSale{.sale_id = sale_id,
                                  .first_return_id = rows.int64(1),
                                  .date = local_date(rows.text(2)),
                                  .stored_date = rows.text(2),
                                  .reason = rows.text(8),
                                  .client_id = rows.int64(9),
                                  .client_name = rows.text(10)});
    }
    UndoneSale& sale = undone.back();
    // The account holds an undone line as what it takes away: its worth, less.
    const double revenue = rows.real(11);
    const double profit = rows.real(12);
    // Revenues of -12 and -3 bring the value to 15, while the items keep their negative figures.
    sale.value -= revenue;
    sale.margin -= profit;
    sale.items.push_back(SaleItem{rows.int64(3), rows.text(4), rows.real(5), rows.real(6),
                                  rows.real(7), revenue, profit});
  }
  return undone;
}

}  // namespace tallyforge
