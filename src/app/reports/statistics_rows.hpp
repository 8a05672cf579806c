#pragma once

// The rows of the statistics: sales with their client, and damages and returns, each one
// line describing the product at its current prices.

#include <cstdint>
#include <vector>

#include "app/local_date.hpp"
#include "app/records.hpp"
#include "store/statement.hpp"

namespace tallyforge {

// A sale's row without its lines, read after "<kSaleRowSelect> <condition>".
inline constexpr const char* kSaleRowSelect =
    "SELECT s.id, s.sale_date, s.total_price, s.total_profit, COALESCE(s.client_id, 0), "
    "COALESCE(c.name, '') FROM sales s LEFT JOIN clients c ON s.client_id = c.id WHERE ";

inline Sale sale_row(const Statement& s, LocalDates& local_date) {
  return Sale{.ID = s.int64(0),
              .Date = local_date(s.text(1)),
              .TotalPrice = s.real(2),
              .TotalProfit = s.real(3),
              .ClientID = s.int64(4),
              .ClientName = s.text(5)};
}

// Damages and returns are listed among the sales, and the page keys the rows by their
// IDs, so no two rows may share one: a damage's ID is minus its own id and a return's
// minus its id less ten million, never a sale's nor each other's. The page and its
// tests read these IDs, so they stay as they are.
constexpr std::int64_t damage_row_id(std::int64_t id) { return -id; }
constexpr std::int64_t return_row_id(std::int64_t id) { return -id - 10000000; }

// Read after "SELECT <table>.id, <date column>" and before "<table> JOIN products p".
inline constexpr const char* kStockEventColumns =
    ", product_id, quantity, COALESCE(reason, ''), p.name, p.cost_price, p.sell_price FROM ";

inline Sale stock_event_row(const Statement& s, std::int64_t id, LocalDates& local_date) {
  const std::int64_t product_id = s.int64(2);
  const double quantity = s.real(3);
  return Sale{
      .ID = id,
      .Date = local_date(s.text(1)),
      .Items = std::vector<SaleItem>{{product_id, s.text(5), quantity, s.real(6), s.real(7)}},
      .Reason = s.text(4)};
}

// A damage's row: its loss at cost is the profit it takes away.
inline Sale damage_row(const Statement& s, LocalDates& local_date) {
  Sale row = stock_event_row(s, damage_row_id(s.int64(0)), local_date);
  const SaleItem& line = row.Items->front();
  row.TotalProfit = -line.Quantity * line.CostPrice;
  row.IsDamage = true;
  return row;
}

// A return's row: its value at the selling price, and the margin it takes back.
inline Sale return_row(const Statement& s, LocalDates& local_date) {
  Sale row = stock_event_row(s, return_row_id(s.int64(0)), local_date);
  const SaleItem& line = row.Items->front();
  row.TotalPrice = line.Quantity * line.SellPrice;
  row.TotalProfit = (line.SellPrice - line.CostPrice) * line.Quantity;
  row.IsReturn = true;
  return row;
}

}  // namespace tallyforge
