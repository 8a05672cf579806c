// Statistics of a period: sales, damages and returns merged, newest first.

#include <string_view>

#include "app/app.hpp"
#include "app/local_date.hpp"
#include "app/reports/period.hpp"
#include "app/reports/statistics_rows.hpp"
#include "app/sales/sale_lines.hpp"
#include "app/sales/undone_sales.hpp"

namespace tallyforge {

StatsSummary App::GetStatistics(const std::string& period, const std::string& start_date,
                                const std::string& end_date) {
  // One snapshot: a sale and its lines, damages and returns all from the same moment.
  StatsSummary summary = db_->read([&](Connection& c) {
    const Bounds bounds = bounds_for(c, period, start_date, end_date);
    StatsSummary read;
    LocalDates local_date;

    auto sales =
        c.prepare(std::string(kSaleRowSelect) + within_bounds("s.sale_date") + " ORDER BY s.id");
    bounds.bind_to(sales);
    while (sales.step()) {
      Sale row = sale_row(sales, local_date);
      read.total_sales += 1;
      read.total_revenue += row.total_price;
      read.total_profit += row.total_profit;
      read.sales.push_back(std::move(row));
    }

    if (!read.sales.empty()) {
      // The lines of every sale between the period's first and last sale id, in one
      // ordered range read; the merge drops lines of sales outside the period.
      auto lines = c.prepare(sale_lines_select() +
                             "WHERE si.sale_id BETWEEN ? AND ? ORDER BY si.sale_id, si.id");
      lines.bind(read.sales.front().id, read.sales.back().id);
      attach_sale_lines(lines, read.sales);
    }

    for (const GoodsView& view : kGoodsViews) {
      auto goods = c.prepare(goods_select(view.name) + within_bounds("m.at"));
      bounds.bind_to(goods);
      while (goods.step()) {
        Sale row = goods_row(goods, local_date);
        read.total_revenue -= row.total_price;
        read.total_profit += row.is_damage ? row.total_profit : -row.total_profit;
        read.sales.push_back(std::move(row));
      }
    }

    // An undone sale is one return card of all its lines, at the worth they were sold for.
    auto undone_rows = c.prepare(undone_sales_query(within_bounds("m.at")));
    bounds.bind_to(undone_rows);
    for (UndoneSale& undone : group_undone_sales(undone_rows, local_date)) {
      read.total_revenue -= undone.value;
      read.total_profit -= undone.margin;
      read.sales.push_back(undone_row(std::move(undone)));
    }
    return read;
  });
  sort_newest_first(summary.sales);
  return summary;
}

}  // namespace tallyforge
