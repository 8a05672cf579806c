// Sales, returns and damages: what leaves the shelf and what comes back.

#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/app.hpp"
#include "app/input_bounds.hpp"
#include "app/operation_error.hpp"
#include "store/store_error.hpp"

namespace tallyforge {
namespace {

// Only products that keep their stock move; a custom line's id has no product row.
constexpr const char* kLowerStock =
    "UPDATE products SET stock_qty = MAX(0, stock_qty - ?) WHERE id = ? AND track_stock <> 0";
constexpr const char* kRaiseStock =
    "UPDATE products SET stock_qty = stock_qty + ? WHERE id = ? AND track_stock <> 0";

// A failed stock change fails the whole record: the store may have rolled the
// transaction back already, and a record without its stock change would be wrong anyway.
void move_stock(Statement& update, double quantity, std::int64_t product_id) {
  update.reset();
  update.bind(quantity, product_id).run();
}

// A return or damage of goods alone keeps the product's name; its prices are the
// product's own until the product is deleted (remove_products keeps them then).
void record_stock_event(Store& store, const char* insert_sql, const char* stock_sql,
                        std::int64_t product_id, double quantity, const std::string& reason) {
  require_positive_quantity(quantity);
  require_at_most(reason, kMostNoteChars, "reason_too_long", "a reason");
  store.write([&](Connection& c) {
    c.prepare(insert_sql).bind(product_id, quantity, reason).run();
    auto update = c.prepare(stock_sql);
    move_stock(update, quantity, product_id);
  });
}

// An amount to the centime, halves away from zero: the page rounds the same way, so that
// the total it shows and prints is the one recorded, without float noise (1540.1000000001).
double to_centimes(double amount) { return std::round(amount * 100) / 100; }

// How long after its sale a sale may be undone: the cashier's slip noticed at the counter,
// not a return days later, which goes through the return of each product.
constexpr const char* kUndoWindow = "-10 minutes";

// Whether a stored sale holds exactly these lines, whatever their order.
bool same_lines(Connection& c, std::int64_t sale, const std::vector<SaleItem>& lines) {
  using Line = std::tuple<std::int64_t, double, double>;
  std::vector<Line> stored;
  auto items =
      c.prepare("SELECT product_id, quantity, sell_price FROM sale_items WHERE sale_id = ?");
  items.bind(sale);
  while (items.step()) stored.emplace_back(items.int64(0), items.real(1), items.real(2));
  std::vector<Line> sent;
  for (const auto& line : lines) sent.emplace_back(line.product_id, line.quantity, line.sell_price);
  std::sort(stored.begin(), stored.end());
  std::sort(sent.begin(), sent.end());
  return stored == sent;
}

}  // namespace

std::int64_t App::ProcessSale(const std::vector<SaleItem>& lines, std::int64_t client_id,
                              const std::optional<std::string>& sale_id) {
  if (lines.empty()) throw OperationError("sale_empty", "cannot process empty sale");
  for (const auto& line : lines) {
    require_positive_quantity(line.quantity);
    require_at_most(line.name, kMostNameChars, "line_name_too_long", "a line's name");
    if (!std::isfinite(line.sell_price) || !std::isfinite(line.cost_price)) {
      throw OperationError("sale_price_not_number", "a line's prices must be numbers");
    }
  }
  if (sale_id) require_at_most(*sale_id, kMostSaleIdChars, "sale_id_too_long", "a sale id");
  // Each line's amount is taken to the centime first, as the receipt prints it: a price
  // label's line (its weight worked back from the printed price) then adds its printed
  // price exactly, and the lines on paper add up to the total.
  // The sale's total and profit are the sums of its lines' worth as the account values
  // them (store/account.hpp), kept on the sale for the figures that read whole sales.
  std::vector<double> amounts;
  amounts.reserve(lines.size());
  double total = 0;
  double profit = 0;
  for (const auto& line : lines) {
    const double amount = to_centimes(line.quantity * line.sell_price);
    amounts.push_back(amount);
    total += amount;
    // Custom lines (id 0 or below) have no known cost, so they add no profit.
    if (line.product_id > 0) profit += amount - line.quantity * line.cost_price;
  }
  total = to_centimes(total);
  // An empty id is no id: it would otherwise make every later sale without one a repeat.
  const auto request = sale_id && !sale_id->empty() ? sale_id : std::nullopt;

  return db_->write([&](Connection& c) -> std::int64_t {
    if (request) {
      // Looked up inside the write: a retry racing its first call finds it committed.
      auto earlier = c.prepare("SELECT id, COALESCE(client_id, 0) FROM sales WHERE request_id = ?");
      earlier.bind(*request);
      if (earlier.step()) {
        // A cart whose sale went through before its reply was lost, then changed: the
        // change is not sold by answering as the first call did. Nor is a debt: a cash
        // sale retried on credit would leave the page believing the client owes it.
        if (!same_lines(c, earlier.int64(0), lines)) {
          throw OperationError("sale_recorded_other_lines",
                               "sale already recorded with other lines");
        }
        if (earlier.int64(1) != std::max<std::int64_t>(client_id, 0)) {
          throw OperationError("sale_recorded_other_client",
                               "sale already recorded with another client");
        }
        return earlier.int64(0);
      }
    }
    auto sale = c.prepare(
        "INSERT INTO sales (total_price, total_profit, client_id, request_id) VALUES (?, ?, ?, ?)");
    if (client_id > 0) {
      sale.bind(total, profit, client_id, request).run();
    } else {
      sale.bind(total, profit, nullptr, request).run();
    }
    const std::int64_t row = c.last_insert_id();

    auto item = c.prepare(
        "INSERT INTO sale_items (sale_id, product_id, name, quantity, cost_price, sell_price, "
        "amount) VALUES (?, ?, ?, ?, ?, ?, ?)");
    auto stock = c.prepare(kLowerStock);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const SaleItem& line = lines[i];
      item.reset();
      item.bind(row, line.product_id, line.name, line.quantity, line.cost_price, line.sell_price,
                amounts[i])
          .run();
      move_stock(stock, line.quantity, line.product_id);
    }
    return row;
  });
}

void App::UndoSale(const std::string& sale_id, const std::string& reason) {
  if (sale_id.empty()) throw OperationError("sale_id_required", "sale id is required");
  require_at_most(sale_id, kMostSaleIdChars, "sale_id_too_long", "a sale id");
  require_at_most(reason, kMostNoteChars, "reason_too_long", "a reason");
  db_->write([&](Connection& c) {
    auto sale =
        c.prepare("SELECT id, sale_date >= datetime('now', ?) FROM sales WHERE request_id = ?");
    sale.bind(kUndoWindow, sale_id);
    if (!sale.step()) throw OperationError("sale_not_found", "sale not found");
    const std::int64_t row = sale.int64(0);
    // Asked again after a lost reply: the sale is already back, and stays back once.
    auto undone = c.prepare("SELECT 1 FROM returns WHERE sale_id = ?");
    undone.bind(row);
    if (undone.step()) return;
    if (sale.int64(1) == 0) throw OperationError("sale_too_old_to_undo", "sale is too old to undo");

    auto lines = c.prepare(
        "SELECT product_id, name, quantity, cost_price, sell_price, amount FROM sale_items "
        "WHERE sale_id = ? ORDER BY id");
    lines.bind(row);
    // Each line comes back at the worth it was sold for, its amount as charged included.
    auto record = c.prepare(
        "INSERT INTO returns (product_id, quantity, reason, sale_id, name, cost_price, "
        "sell_price, amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    auto stock = c.prepare(kRaiseStock);
    while (lines.step()) {
      const std::int64_t product_id = lines.int64(0);
      const double quantity = lines.real(2);
      record.reset();
      record
          .bind(product_id, quantity, reason, row, lines.text(1), lines.real(3), lines.real(4),
                lines.optional_real(5))
          .run();
      move_stock(stock, quantity, product_id);
    }
  });
}

void App::ProcessReturn(std::int64_t product_id, double quantity, const std::string& reason) {
  record_stock_event(*db_,
                     "INSERT INTO returns (product_id, quantity, reason, name) "
                     "VALUES (?1, ?2, ?3, (SELECT name FROM products WHERE id = ?1))",
                     kRaiseStock, product_id, quantity, reason);
}

void App::RecordDamage(std::int64_t product_id, double quantity, const std::string& reason) {
  record_stock_event(*db_,
                     "INSERT INTO damages (product_id, quantity, reason, name) "
                     "VALUES (?1, ?2, ?3, (SELECT name FROM products WHERE id = ?1))",
                     kLowerStock, product_id, quantity, reason);
}

void App::SellProduct(std::int64_t product_id, double quantity) {
  require_positive_quantity(quantity);
  db_->write([&](Connection& c) {
    auto lookup = c.prepare("SELECT track_stock FROM products WHERE id = ?");
    lookup.bind(product_id);
    if (!lookup.step()) throw StoreError(SQLITE_NOTFOUND, "no rows in result set");
    if (lookup.int64(0) == 0) return;
    c.prepare(kLowerStock).bind(quantity, product_id).run();
  });
}

}  // namespace tallyforge
