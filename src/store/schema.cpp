#include "store/schema.hpp"

#include <cstring>
#include <string>
#include <string_view>

#include "store/account.hpp"
#include "store/store_error.hpp"
#include "store/transaction.hpp"

namespace tallyforge {
namespace {

constexpr const char* kTables = R"sql(
CREATE TABLE IF NOT EXISTS clients (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS payments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  client_id INTEGER NOT NULL,
  amount REAL NOT NULL,
  payment_date DATETIME DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY(client_id) REFERENCES clients(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS products (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  cost_price REAL NOT NULL,
  sell_price REAL NOT NULL,
  track_stock INTEGER DEFAULT 0,
  stock_qty REAL DEFAULT 0,
  is_weighable INTEGER DEFAULT 0
);
CREATE TABLE IF NOT EXISTS barcodes (
  barcode TEXT PRIMARY KEY,
  product_id INTEGER NOT NULL,
  FOREIGN KEY(product_id) REFERENCES products(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS sales (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sale_date DATETIME DEFAULT CURRENT_TIMESTAMP,
  total_price REAL NOT NULL,
  total_profit REAL NOT NULL,
  client_id INTEGER DEFAULT NULL
);
CREATE TABLE IF NOT EXISTS sale_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sale_id INTEGER NOT NULL,
  product_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  quantity REAL NOT NULL,
  cost_price REAL NOT NULL,
  sell_price REAL NOT NULL,
  FOREIGN KEY(sale_id) REFERENCES sales(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS quick_sell_items (
  product_id INTEGER PRIMARY KEY,
  sort_order INTEGER NOT NULL,
  FOREIGN KEY(product_id) REFERENCES products(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS damages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id INTEGER NOT NULL,
  quantity REAL NOT NULL,
  reason TEXT DEFAULT NULL,
  damage_date DATETIME DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY(product_id) REFERENCES products(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS returns (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id INTEGER NOT NULL,
  quantity REAL NOT NULL,
  reason TEXT DEFAULT NULL,
  return_date DATETIME DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY(product_id) REFERENCES products(id) ON DELETE CASCADE
);
)sql";

constexpr const char* kAddSaleClient =
    "ALTER TABLE sales ADD COLUMN client_id INTEGER DEFAULT NULL;";

// The id a sale came with from the page, so that a retried sale is recorded once. Sales
// made before it, and by callers that send none, keep NULL, which the unique index allows
// any number of times. Part of the migration, not of the optional indexes: without it a
// retry could record a sale twice.
constexpr const char* kAddSaleRequest =
    "ALTER TABLE sales ADD COLUMN request_id TEXT DEFAULT NULL;";
constexpr const char* kSaleRequestIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS sales_by_request ON sales(request_id);";

// An undone sale comes back as returns of its lines, each carrying the sale it undoes and
// the line's name and prices as sold: a custom line has no product row, and a product's
// prices may have changed since. Ordinary returns leave them NULL and keep being valued at
// the product's current prices.
constexpr const char* kAddReturnSale =
    "ALTER TABLE returns ADD COLUMN sale_id INTEGER DEFAULT NULL;";
constexpr const char* kAddReturnName = "ALTER TABLE returns ADD COLUMN name TEXT DEFAULT NULL;";
constexpr const char* kAddReturnCost =
    "ALTER TABLE returns ADD COLUMN cost_price REAL DEFAULT NULL;";
constexpr const char* kAddReturnSell =
    "ALTER TABLE returns ADD COLUMN sell_price REAL DEFAULT NULL;";
// Part of the migration: a client's balance reads the returns of its sales through it.
constexpr const char* kReturnSaleIndex =
    "CREATE INDEX IF NOT EXISTS returns_by_sale ON returns(sale_id);";

// A pack's code lives with the unit codes, so that a code is unique across both; a unit
// code has the quantity 1, which every code stored before packs existed gets.
constexpr const char* kAddPackQuantity =
    "ALTER TABLE barcodes ADD COLUMN pack_quantity INTEGER NOT NULL DEFAULT 1;";

// A product's own minimum stock, at or below which it is to be reordered; NULL takes the
// shop's default, kept in settings.json.
constexpr const char* kAddMinStock = "ALTER TABLE products ADD COLUMN min_stock REAL DEFAULT NULL;";

// A sold line's amount to the centime, as the till charged it; an undone line keeps its
// sold line's. Lines stored before are worth their quantity times their price (account.hpp).
constexpr const char* kAddLineAmount =
    "ALTER TABLE sale_items ADD COLUMN amount REAL DEFAULT NULL;";
constexpr const char* kAddReturnAmount = "ALTER TABLE returns ADD COLUMN amount REAL DEFAULT NULL;";
// A damage keeps its product's name when recorded, and its prices when the product is
// deleted, as a return does, so that a deleted product's past stays in the figures.
constexpr const char* kAddDamageName = "ALTER TABLE damages ADD COLUMN name TEXT DEFAULT NULL;";
constexpr const char* kAddDamageCost =
    "ALTER TABLE damages ADD COLUMN cost_price REAL DEFAULT NULL;";
constexpr const char* kAddDamageSell =
    "ALTER TABLE damages ADD COLUMN sell_price REAL DEFAULT NULL;";

// Each product's sold lines summed per month (product_months, a span "YYYY-MM") and per
// day (product_days, "YYYY-MM-DD") of their sale's stored (UTC) date. The top products of
// a long period then read one row a product and whole month, and days and lines only at
// its two ends. Custom lines (no product) are left out. The triggers keep the sums with
// every line written and move a sale's lines when its date is changed, in the same
// transaction; a row goes when its last line leaves, so that a product and span have a
// row exactly when they have lines. Created, and filled from the lines already stored, by
// the migration. Written once for both tables: @ stands for the table, $ for the length
// of its span. A line is worth what the account says (kLineRevenue, kLineProfit).
constexpr const char* kProductSumsTable = R"sql(
CREATE TABLE @ (
  span TEXT NOT NULL,
  product_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  lines INTEGER NOT NULL,
  quantity REAL NOT NULL,
  revenue REAL NOT NULL,
  profit REAL NOT NULL,
  PRIMARY KEY (span, product_id)
) WITHOUT ROWID;
INSERT INTO @ (span, product_id, name, lines, quantity, revenue, profit)
  SELECT substr(s.sale_date, 1, $), si.product_id, MAX(si.name), COUNT(*), TOTAL(si.quantity),
         TOTAL(%si.revenue%), TOTAL(%si.profit%)
  FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE si.product_id > 0
  GROUP BY 1, 2;
)sql";

// The triggers of one table of sums, @_line and @_sale_moved: made again by the migration
// when an earlier version's valued a line otherwise.
constexpr const char* kProductSumsTriggers = R"sql(
CREATE TRIGGER @_line AFTER INSERT ON sale_items WHEN NEW.product_id > 0 BEGIN
  INSERT INTO @ (span, product_id, name, lines, quantity, revenue, profit)
    SELECT substr(sale_date, 1, $), NEW.product_id, NEW.name, 1, NEW.quantity,
           %NEW.revenue%, %NEW.profit%
    FROM sales WHERE id = NEW.sale_id
    ON CONFLICT (span, product_id) DO UPDATE SET name = max(name, excluded.name),
      lines = lines + 1, quantity = quantity + excluded.quantity,
      revenue = revenue + excluded.revenue, profit = profit + excluded.profit;
END;
CREATE TRIGGER @_sale_moved AFTER UPDATE OF sale_date ON sales
WHEN substr(OLD.sale_date, 1, $) IS NOT substr(NEW.sale_date, 1, $) BEGIN
  UPDATE @ SET lines = lines - m.moved, quantity = quantity - m.moved_quantity,
      revenue = revenue - m.moved_revenue, profit = profit - m.moved_profit
    FROM (SELECT product_id AS moved_product, COUNT(*) AS moved,
                 TOTAL(quantity) AS moved_quantity, TOTAL(%sale_items.revenue%) AS moved_revenue,
                 TOTAL(%sale_items.profit%) AS moved_profit
          FROM sale_items WHERE sale_id = OLD.id AND product_id > 0 GROUP BY product_id) m
    WHERE span = substr(OLD.sale_date, 1, $) AND product_id = m.moved_product;
  DELETE FROM @ WHERE span = substr(OLD.sale_date, 1, $) AND lines = 0;
  INSERT INTO @ (span, product_id, name, lines, quantity, revenue, profit)
    SELECT substr(NEW.sale_date, 1, $), product_id, MAX(name), COUNT(*), TOTAL(quantity),
           TOTAL(%sale_items.revenue%), TOTAL(%sale_items.profit%)
    FROM sale_items WHERE sale_id = NEW.id AND product_id > 0 GROUP BY product_id
    ON CONFLICT (span, product_id) DO UPDATE SET name = max(name, excluded.name),
      lines = lines + excluded.lines, quantity = quantity + excluded.quantity,
      revenue = revenue + excluded.revenue, profit = profit + excluded.profit;
END;
)sql";

struct SumsTable {
  std::string_view name;
  std::string_view span_length;
};
constexpr SumsTable kProductSumsTables[] = {{"product_months", "7"}, {"product_days", "10"}};

// The text of `sql` with @ and $ put in, and each %<row>.revenue% or %<row>.profit% made
// the worth of the sale line <row> (a table alias or NEW).
std::string product_sums(const char* sql, std::string_view table, std::string_view span_length) {
  std::string out;
  for (const char* c = sql; *c != '\0'; ++c) {
    if (*c == '@') {
      out += table;
    } else if (*c == '$') {
      out += span_length;
    } else if (*c == '%') {
      const char* end = std::strchr(c + 1, '%');
      const std::string_view ref(c + 1, static_cast<std::size_t>(end - c - 1));
      const auto dot = ref.rfind('.');
      const std::string row(ref.substr(0, dot));
      out += line_worth(ref.substr(dot + 1) == "revenue" ? kLineRevenue : kLineProfit, row);
      c = end;
    } else {
      out += *c;
    }
  }
  return out;
}

// The sales summed per hour of their stored (UTC) date, a span "YYYY-MM-DD HH": how many,
// what they took, the part of it on credit and their profit. A long period's totals and
// chart read one row an hour it holds whole, and the sales themselves only in the hours
// it cuts at either end. Kept by the triggers in the same transaction as every sale
// written, changed or removed; a span has a row exactly when it has sales. Created, and
// filled from the sales already stored, by the migration.
constexpr const char* kSaleHoursTable = R"sql(
CREATE TABLE sale_hours (
  span TEXT PRIMARY KEY,
  sales INTEGER NOT NULL,
  revenue REAL NOT NULL,
  credit REAL NOT NULL,
  profit REAL NOT NULL
) WITHOUT ROWID;
INSERT INTO sale_hours (span, sales, revenue, credit, profit)
  SELECT substr(sale_date, 1, 13), COUNT(*), TOTAL(total_price),
         TOTAL(CASE WHEN client_id IS NOT NULL THEN total_price ELSE 0 END), TOTAL(total_profit)
  FROM sales GROUP BY 1;
)sql";

// A trigger's sale (NEW) added to its hour's sums.
constexpr const char* kSaleIntoHour = R"sql(
  INSERT INTO sale_hours (span, sales, revenue, credit, profit)
    VALUES (substr(NEW.sale_date, 1, 13), 1, NEW.total_price,
            CASE WHEN NEW.client_id IS NOT NULL THEN NEW.total_price ELSE 0 END, NEW.total_profit)
    ON CONFLICT (span) DO UPDATE SET sales = sales + 1, revenue = revenue + excluded.revenue,
      credit = credit + excluded.credit, profit = profit + excluded.profit;
)sql";

// A trigger's sale as it was (OLD) taken off its hour's sums; an hour left without sales
// goes.
constexpr const char* kSaleOutOfHour = R"sql(
  UPDATE sale_hours SET sales = sales - 1, revenue = revenue - OLD.total_price,
      credit = credit - CASE WHEN OLD.client_id IS NOT NULL THEN OLD.total_price ELSE 0 END,
      profit = profit - OLD.total_profit
    WHERE span = substr(OLD.sale_date, 1, 13);
  DELETE FROM sale_hours WHERE span = substr(OLD.sale_date, 1, 13) AND sales = 0;
)sql";

std::string sale_hours() {
  return std::string(kSaleHoursTable) +
         "CREATE TRIGGER sale_hours_sale AFTER INSERT ON sales BEGIN" + kSaleIntoHour + "END;\n" +
         "CREATE TRIGGER sale_hours_sale_gone AFTER DELETE ON sales BEGIN" + kSaleOutOfHour +
         "END;\n" +
         "CREATE TRIGGER sale_hours_sale_changed AFTER UPDATE OF sale_date, total_price, "
         "total_profit, client_id ON sales BEGIN" +
         kSaleOutOfHour + kSaleIntoHour + "END;\n";
}

constexpr const char* kIndexes = R"sql(
CREATE INDEX IF NOT EXISTS sale_items_by_sale ON sale_items(sale_id);
CREATE INDEX IF NOT EXISTS sales_by_client ON sales(client_id);
CREATE INDEX IF NOT EXISTS sales_by_date ON sales(sale_date);
CREATE INDEX IF NOT EXISTS payments_by_client ON payments(client_id);
CREATE INDEX IF NOT EXISTS damages_by_date ON damages(damage_date);
CREATE INDEX IF NOT EXISTS returns_by_date ON returns(return_date);
CREATE INDEX IF NOT EXISTS barcodes_by_product ON barcodes(product_id);
)sql";

}  // namespace

void create_tables(Connection& connection) { connection.exec(kTables); }

void create_indexes(Connection& connection) { connection.exec(kIndexes); }

void check_writable(Connection& connection) {
  Transaction probe(connection, Transaction::Kind::Deferred);
  connection.exec("CREATE TABLE write_probe (x)");
}

namespace {

bool has_column(Connection& connection, const char* table, const char* column) {
  auto s = connection.prepare("SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
  s.bind(table, column);
  return s.step();
}

// The statement that made a table, view or trigger as the store keeps it; "" when none.
std::string schema_text(Connection& connection, const std::string& name) {
  auto s = connection.prepare("SELECT sql FROM sqlite_master WHERE name = ?");
  s.bind(name);
  return s.step() ? s.text(0) : std::string();
}

bool has_table(Connection& connection, const char* table) {
  auto s = connection.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  s.bind(table);
  return s.step();
}

}  // namespace

// Each step writes only what is missing, so a store already migrated is not written to
// (a read-only one opens as far as check_writable, which says why it cannot be used).
void migrate(Connection& connection) {
  if (!has_column(connection, "sales", "client_id")) connection.exec(kAddSaleClient);
  if (!has_column(connection, "sales", "request_id")) connection.exec(kAddSaleRequest);
  connection.exec(kSaleRequestIndex);
  if (!has_column(connection, "returns", "sale_id")) connection.exec(kAddReturnSale);
  if (!has_column(connection, "returns", "name")) connection.exec(kAddReturnName);
  if (!has_column(connection, "returns", "cost_price")) connection.exec(kAddReturnCost);
  if (!has_column(connection, "returns", "sell_price")) connection.exec(kAddReturnSell);
  connection.exec(kReturnSaleIndex);
  if (!has_column(connection, "barcodes", "pack_quantity")) connection.exec(kAddPackQuantity);
  if (!has_column(connection, "products", "min_stock")) connection.exec(kAddMinStock);
  if (!has_column(connection, "sale_items", "amount")) connection.exec(kAddLineAmount);
  if (!has_column(connection, "returns", "amount")) connection.exec(kAddReturnAmount);
  if (!has_column(connection, "damages", "name")) connection.exec(kAddDamageName);
  if (!has_column(connection, "damages", "cost_price")) connection.exec(kAddDamageCost);
  if (!has_column(connection, "damages", "sell_price")) connection.exec(kAddDamageSell);
  if (!has_table(connection, "product_days")) {
    // The tables, their sums of every line already stored and their triggers, or none.
    Transaction sums(connection);
    for (const auto& [table, span] : kProductSumsTables) {
      connection.exec(product_sums(kProductSumsTable, table, span).c_str());
      connection.exec(product_sums(kProductSumsTriggers, table, span).c_str());
    }
    sums.commit();
  }
  // Triggers of an earlier version valued a line by its quantity and price alone: a line
  // with an amount is worth that. Lines stored before have none, so the sums stay true.
  for (const auto& [table, span] : kProductSumsTables) {
    const std::string trigger = std::string(table) + "_line";
    const std::string wanted = product_sums(kProductSumsTriggers, table, span);
    if (schema_text(connection, trigger).find("amount") != std::string::npos) continue;
    Transaction triggers(connection);
    connection.exec(("DROP TRIGGER IF EXISTS " + trigger + "; DROP TRIGGER IF EXISTS " +
                     std::string(table) + "_sale_moved;")
                        .c_str());
    connection.exec(wanted.c_str());
    triggers.commit();
  }
  // The account's views, made again when this version defines one of them otherwise.
  const std::vector<AccountView> views = account_views();
  bool same = true;
  for (const AccountView& view : views)
    same = same && schema_text(connection, view.name) == view.sql;
  if (!same) {
    Transaction account(connection);
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
      connection.exec(("DROP VIEW IF EXISTS " + view->name + ";").c_str());
    }
    for (const AccountView& view : views) connection.exec(view.sql.c_str());
    account.commit();
  }
  if (!has_table(connection, "sale_hours")) {
    Transaction hours(connection);
    connection.exec(sale_hours().c_str());
    hours.commit();
  }
}

}  // namespace tallyforge
