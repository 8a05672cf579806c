// tallyforge-page-shop: fills the store that tallyforge-devserver will open (same
// environment, same folders) with a big shop for the page benchmark: 10,000 products
// and a month of 30,000 sales, a third of them on credit; TALLYFORGE_FILL_SALES and
// TALLYFORGE_FILL_DAYS make it another number of sales over another number of days (a
// busy year: 365000 over 365). Written in one transaction,
// since through the bridge each row would be a transaction of its own and filling
// would take longer than the benchmark.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "platform/folders.hpp"
#include "startup/startup.hpp"
#include "store/transaction.hpp"

namespace {

constexpr int kProducts = 10000;
constexpr int kClients = 50;

// A whole number from the environment, or `fallback` when it is unset.
int setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::stoi(value) : fallback;
}

void fill(tallyforge::Connection& c, int sales, int days) {
  tallyforge::Transaction tx(c);
  auto product = c.prepare(
      "INSERT INTO products (name, cost_price, sell_price, track_stock, stock_qty) "
      "VALUES (?, ?, ?, 0, 0)");
  auto code = c.prepare("INSERT INTO barcodes (barcode, product_id) VALUES (?, ?)");
  auto tile = c.prepare("INSERT INTO quick_sell_items (product_id, sort_order) VALUES (?, ?)");
  for (int i = 0; i < kProducts; ++i) {
    const std::string number = std::to_string(100000 + i).substr(1);
    product.reset();
    product.bind("Produit " + number, 10.0 + i % 97, 20.0 + (i * 7) % 113).run();
    const std::int64_t id = c.last_insert_id();
    code.reset();
    code.bind(std::to_string(2900000000000 + i), id).run();
    if (i % 50 == 0) {
      tile.reset();
      tile.bind(id, static_cast<std::int64_t>(i / 50)).run();
    }
  }
  auto client = c.prepare("INSERT INTO clients (name) VALUES (?)");
  for (int i = 1; i <= kClients; ++i) {
    client.reset();
    client.bind("Client " + std::to_string(i)).run();
  }
  auto sale = c.prepare(
      "INSERT INTO sales (sale_date, total_price, total_profit, client_id) "
      "VALUES (datetime('now', ?), 75, 45, ?)");
  auto line = c.prepare(
      "INSERT INTO sale_items (sale_id, product_id, name, quantity, cost_price, sell_price) "
      "VALUES (?, ?, ?, ?, 10, 25)");
  const std::int64_t seconds = static_cast<std::int64_t>(days) * 24 * 3600;
  for (int i = 0; i < sales; ++i) {
    // Spread evenly over the days, newest first in the order written.
    const std::string age = "-" + std::to_string(i * (seconds / sales)) + " seconds";
    sale.reset();
    if (i % 3 == 0) {
      sale.bind(age, static_cast<std::int64_t>(1 + i % kClients)).run();
    } else {
      sale.bind(age, nullptr).run();
    }
    const std::int64_t sale_id = c.last_insert_id();
    for (int k = 0; k < 2; ++k) {
      const int item = (i * 13 + k) % kProducts;
      line.reset();
      line.bind(sale_id, static_cast<std::int64_t>(item + 1),
                "Produit " + std::to_string(100000 + item).substr(1), 1.0 + k)
          .run();
    }
  }
  tx.commit();
}

}  // namespace

int main() {
  using namespace tallyforge;
  try {
    Settings settings = load_settings(platform::config_dir());
    auto store =
        open_store(platform::app_data_dir() / "Database.db", settings, platform::config_dir());
    const int sales = setting("TALLYFORGE_FILL_SALES", 30000);
    fill(*store->connect(), sales, setting("TALLYFORGE_FILL_DAYS", 29));
    std::cout << "filled with " << kProducts << " products and " << sales << " sales" << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << std::endl;
    return 1;
  }
}
