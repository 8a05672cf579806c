// Statistics of a period: sales, damages and returns merged, newest first.

#include <string_view>

#include "app/app.hpp"
#include "app/local_date.hpp"
#include "app/reports/period.hpp"
#include "app/reports/statistics_rows.hpp"
#include "app/sales/sale_lines.hpp"
#include "app/sales/undone_sales.hpp"
#include "store/transaction.hpp"

namespace tallyforge {

StatsSummary App::GetStatistics(const std::string& period, const std::string& start_date,
                                const std::string& end_date) {
  const Period& where = period_for(period);
  const Bounds bounds = bounds_for(where, start_date, end_date);

  auto c = db_->connect();
  // One snapshot: a sale and its lines, damages and returns all from the same moment.
  Transaction snapshot(*c, Transaction::Kind::Deferred);
  StatsSummary summary;
  LocalDates local_date;

  auto sales = c->prepare(std::string(kSaleRowSelect) + date_condition(where, "s.sale_date") +
                          " ORDER BY s.id");
  bounds.bind_to(sales);
  while (sales.step()) {
    Sale row = sale_row(sales, local_date);
    summary.TotalSales += 1;
    summary.TotalRevenue += row.TotalPrice;
    summary.TotalProfit += row.TotalProfit;
    summary.Sales.push_back(std::move(row));
  }

  if (!summary.Sales.empty()) {
    // The lines of every sale between the period's first and last sale id, in one
    // ordered range read; the merge drops lines of sales outside the period.
    auto lines = c->prepare(std::string(kSaleLineColumns) +
                            "WHERE si.sale_id BETWEEN ? AND ? ORDER BY si.sale_id, si.id");
    lines.bind(summary.Sales.front().ID, summary.Sales.back().ID);
    attach_sale_lines(lines, summary.Sales);
  }

  auto damages = c->prepare(std::string("SELECT d.id, d.damage_date") + kStockEventColumns +
                            "damages d JOIN products p ON d.product_id = p.id WHERE " +
                            date_condition(where, "damage_date") + " ORDER BY d.id");
  bounds.bind_to(damages);
  while (damages.step()) {
    Sale row = damage_row(damages, local_date);
    summary.TotalProfit += row.TotalProfit;
    summary.Sales.push_back(std::move(row));
  }

  auto returns = c->prepare(std::string("SELECT r.id, r.return_date") + kStockEventColumns +
                            "returns r JOIN products p ON r.product_id = p.id WHERE "
                            "r.sale_id IS NULL AND " +
                            date_condition(where, "return_date") + " ORDER BY r.id");
  bounds.bind_to(returns);
  while (returns.step()) {
    Sale row = return_row(returns, local_date);
    summary.TotalRevenue -= row.TotalPrice;
    summary.TotalProfit -= row.TotalProfit;
    summary.Sales.push_back(std::move(row));
  }

  // An undone sale is one return card of all its lines, at the prices they were sold for.
  auto undone_rows = c->prepare(undone_sales_query(date_condition(where, "r.return_date")));
  bounds.bind_to(undone_rows);
  for (UndoneSale& undone : group_undone_sales(undone_rows, local_date)) {
    summary.TotalRevenue -= undone.Value;
    summary.TotalProfit -= undone.Margin;
    summary.Sales.push_back(Sale{.ID = return_row_id(undone.FirstReturnID),
                                 .Date = std::move(undone.Date),
                                 .Items = std::move(undone.Items),
                                 .TotalPrice = undone.Value,
                                 .TotalProfit = undone.Margin,
                                 .Reason = std::move(undone.Reason),
                                 .IsReturn = true,
                                 .ClientID = undone.ClientID,
                                 .ClientName = std::move(undone.ClientName)});
  }
  snapshot.commit();

  sort_newest_first(summary.Sales);
  return summary;
}

}  // namespace tallyforge
