#pragma once

// The rows of the statistics: sales with their client, and goods that came back or were
// written off, each one line valued as the account values it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/local_date.hpp"
#include "app/records.hpp"
#include "app/sales/undone_sales.hpp"
#include "store/statement.hpp"

namespace tallyforge {

// A sale's row without its lines, read after "<kSaleRowSelect> <condition>".
inline constexpr const char* kSaleRowSelect =
    "SELECT s.id, s.sale_date, s.total_price, s.total_profit, COALESCE(s.client_id, 0), "
    "COALESCE(c.name, '') FROM sales s LEFT JOIN clients c ON s.client_id = c.id WHERE ";

inline Sale sale_row(const Statement& s, LocalDates& local_date) {
  return Sale{.id = s.int64(0),
              .date = local_date(s.text(1)),
              .total_price = s.real(2),
              .total_profit = s.real(3),
              .client_id = s.int64(4),
              .client_name = s.text(5)};
}

// Damages and returns are listed among the sales, and the page keys the rows by their
// IDs, so no two rows may share one: a damage's ID is minus its own id and a return's
// minus its id less ten million, never a sale's nor each other's. The page and its
// tests read these IDs, so they stay as they are.
constexpr std::int64_t damage_row_id(std::int64_t id) { return -id; }
constexpr std::int64_t return_row_id(std::int64_t id) { return -id - 10000000; }
// Returns of goods alone or damages, the account's view of one or the other read as m,
// after "<goods_select(view)> <condition>": kind, id, at, product_id, name, quantity,
// cost_price, sell_price, revenue, cost, profit, reason.
inline std::string goods_select(std::string_view view) {
  return "SELECT m.kind, m.id, m.at, m.product_id, m.name, m.quantity, m.cost_price, "
         "m.sell_price, m.revenue, m.cost, m.profit, m.reason FROM " +
         std::string(view) + " m WHERE ";
}
// Each view of goods, with the expression of its rows' IDs said of m.
struct GoodsView {
  std::string_view name;
  std::string_view row_id;
};
inline constexpr std::array kGoodsViews{GoodsView{"goods_returns", "-m.id - 10000000"},
                                        GoodsView{"goods_damages", "-m.id"}};

// A return's row shows the value it paid back and the margin it took back; a damage's,
// the loss at cost that it takes off the profit.
inline Sale goods_row(const Statement& s, LocalDates& local_date) {
  const bool damage = s.text(0) == "damage";
  const double revenue = s.real(8);
  const double cost = s.real(9);
  const double profit = s.real(10);
  Sale row{.id = damage ? damage_row_id(s.int64(1)) : return_row_id(s.int64(1)),
           .date = local_date(s.text(2)),
           .items = std::vector<SaleItem>{{s.int64(3), s.text(4), s.real(5), s.real(6), s.real(7),
                                           damage ? -cost : revenue, profit}},
           .reason = s.text(11)};
  if (damage) {
    row.total_profit = profit;
    row.is_damage = true;
  } else {
    row.total_price = -revenue;
    row.total_profit = -profit;
    row.is_return = true;
  }
  return row;
}

// An undone sale's row: one return card of all its lines.
inline Sale undone_row(UndoneSale undone) {
  return Sale{.id = return_row_id(undone.first_return_id),
              .date = std::move(undone.date),
              .items = std::move(undone.items),
              .total_price = undone.value,
              .total_profit = undone.margin,
              .reason = std::move(undone.reason),
              .is_return = true,
              .client_id = undone.client_id,
              .client_name = std::move(undone.client_name)};
}

}  // namespace tallyforge
