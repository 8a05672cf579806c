#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/records.hpp"
#include "store/statement.hpp"

namespace tallyforge {

// Columns of a sale line query: sale_id, product_id, name, quantity, cost_price, sell_price.
inline constexpr const char* kSaleLineColumns =
    "SELECT si.sale_id, si.product_id, si.name, si.quantity, si.cost_price, si.sell_price "
    "FROM sale_items si ";

// Hands each line that the statement reads to the row of its sale, in the order read.
// Rows of other kinds (payments, damages) must not be in `rows`.
template <typename Row>
void attach_sale_lines(Statement& lines, std::vector<Row*>& rows) {
  std::unordered_map<std::int64_t, std::optional<std::vector<SaleItem>>*> by_sale;
  by_sale.reserve(rows.size());
  for (Row* row : rows) by_sale.emplace(row->ID, &row->Items);
  while (lines.step()) {
    const auto it = by_sale.find(lines.int64(0));
    if (it == by_sale.end()) continue;
    auto& items = *it->second;
    if (!items) items.emplace();
    items->push_back(SaleItem{lines.int64(1), lines.text(2), lines.real(3), lines.real(4), lines.real(5)});
  }
}

// Newest first by the date text; equal dates put the higher id first, so the order is
// the same on every call.
template <typename Row>
bool newest_first(const Row& a, const Row& b) {
  if (a.Date != b.Date) return a.Date > b.Date;
  return a.ID > b.ID;
}

}  // namespace tallyforge
