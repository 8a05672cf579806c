#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/local_date.hpp"
#include "app/records.hpp"
#include "store/account.hpp"
#include "store/statement.hpp"

namespace tallyforge {

// The start of a sale line query, each line with what the account says it is worth:
// sale_id, product_id, name, quantity, cost_price, sell_price, revenue, profit; a "WHERE"
// on sale_items si follows.
inline const std::string& sale_lines_select() {
  static const std::string sql =
      "SELECT si.sale_id, si.product_id, si.name, si.quantity, si.cost_price, si.sell_price, " +
      line_worth(kLineRevenue, "si") + ", " + line_worth(kLineProfit, "si") +
      " FROM sale_items si ";
  return sql;
}

// Hands each line that the statement reads to the row of its sale, in the order read.
// Both the rows and the lines come in ascending sale id, so one merge walk does it;
// rows of other kinds (payments, damages) must not be in `rows`.
template <typename Row>
void attach_sale_lines(Statement& lines, std::vector<Row>& rows) {
  auto row = rows.begin();
  while (lines.step()) {
    const std::int64_t sale_id = lines.int64(0);
    while (row != rows.end() && row->id < sale_id) ++row;
    if (row == rows.end()) return;
    if (row->id != sale_id) continue;
    if (!row->items) row->items.emplace();
    row->items->push_back(SaleItem{lines.int64(1), lines.text(2), lines.real(3), lines.real(4),
                                   lines.real(5), lines.real(6), lines.real(7)});
  }
}

// Newest first by the date text; equal dates put the higher id first, so the order is
// the same on every call. Dates in the usual form compare as numbers, which orders
// them as their text does, only faster. Sorts positions and moves each row once: rows
// are heavy.
template <typename Row, typename Tiebreak>
void sort_newest_first(std::vector<Row>& rows, Tiebreak tiebreak) {
  std::vector<std::int64_t> keys(rows.size());
  bool numeric = true;
  for (std::size_t i = 0; i < rows.size() && numeric; ++i) {
    const auto seconds = utc_seconds(rows[i].date);
    numeric = seconds.has_value();
    keys[i] = seconds.value_or(0);
  }
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Row& x = rows[a];
    const Row& y = rows[b];
    if (numeric ? keys[a] != keys[b] : x.date != y.date) {
      return numeric ? keys[a] > keys[b] : x.date > y.date;
    }
    if (x.id != y.id) return x.id > y.id;
    return tiebreak(x, y);
  });
  std::vector<Row> sorted;
  sorted.reserve(rows.size());
  for (const std::size_t i : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

template <typename Row>
void sort_newest_first(std::vector<Row>& rows) {
  sort_newest_first(rows, [](const Row&, const Row&) { return false; });
}

}  // namespace tallyforge
