#include "store/schema.hpp"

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

void migrate(Connection& connection) {
  try {
    connection.exec(kAddSaleClient);
  } catch (const StoreError&) {
    // "duplicate column name" on every store that already has the column.
  }
}

}  // namespace tallyforge
