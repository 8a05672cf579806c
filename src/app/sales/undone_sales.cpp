#include "app/sales/undone_sales.hpp"

namespace tallyforge {

std::string undone_sales_query(const std::string& condition) {
  return "SELECT r.sale_id, r.id, r.return_date, r.product_id, r.name, r.quantity, r.cost_price, "
         "r.sell_price, COALESCE(r.reason, ''), COALESCE(s.client_id, 0), COALESCE(c.name, '') "
         "FROM returns r JOIN sales s ON r.sale_id = s.id LEFT JOIN clients c ON s.client_id = "
         "c.id WHERE " +
         condition + " ORDER BY r.sale_id, r.id";
}

std::vector<UndoneSale> group_undone_sales(Statement& rows, LocalDates& local_date) {
  std::vector<UndoneSale> undone;
  while (rows.step()) {
    const std::int64_t sale_id = rows.int64(0);
    if (undone.empty() || undone.back().SaleID != sale_id) {
      undone.push_back(UndoneSale{.SaleID = sale_id,
                                  .FirstReturnID = rows.int64(1),
                                  .Date = local_date(rows.text(2)),
                                  .StoredDate = rows.text(2),
                                  .Reason = rows.text(8),
                                  .ClientID = rows.int64(9),
                                  .ClientName = rows.text(10)});
    }
    UndoneSale& sale = undone.back();
    const SaleItem line{rows.int64(3), rows.text(4), rows.real(5), rows.real(6), rows.real(7)};
    sale.Value += line.Quantity * line.SellPrice;
    // A custom line made no profit when sold, so it takes none back.
    if (line.ProductID > 0) sale.Margin += (line.SellPrice - line.CostPrice) * line.Quantity;
    sale.Items.push_back(line);
  }
  return undone;
}

}  // namespace tallyforge
