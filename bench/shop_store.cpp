/*
 * Fills a new store with made-up shop data for the benchmarks to measure against, and can strip
 * that store of its triggers. make_shop writes everything through one connection in one
 * transaction, then hands the store to the App it returns. Products and clients go in first,
 * because sales, payments, damages and returns pick their ids at random from the ranges just
 * inserted. drop_kept_sums works afterwards, on an App already built.
 */
#include "shop_store.hpp"

#include <random>
#include <string>
#include <vector>

#include "store/transaction.hpp"

namespace tallyforge::bench {
namespace {

constexpr int kProducts = 10000;
constexpr int kClients = 300;

}  // namespace

std::unique_ptr<ShopStore> make_shop(int sales, bool with_indexes, int span, SaleDates dates) {
  auto shop = std::make_unique<ShopStore>();
  Settings settings;
  settings.passphrase = kShopPassphrase;
  auto store = open_store(shop->dir / "Database.db", settings, shop->dir / "config");
  auto c = store->connect();
  // Dropped while the tables are still empty, so the inserts below never fill these indexes.
  if (!with_indexes) {
    c->exec(
        "DROP INDEX sale_items_by_sale; DROP INDEX sales_by_client; DROP INDEX sales_by_date;"
        "DROP INDEX payments_by_client; DROP INDEX damages_by_date; DROP INDEX returns_by_date;"
        "DROP INDEX barcodes_by_product;");
  }
  // The fixed seed repeats the same picks for the same arguments, so runs can be compared; the
  // dates still move with the clock.
  std::mt19937 random(42);
  // Gives 1 to n, which matches ids only because the rows of an empty table are numbered from 1.
  auto pick = [&](int n) {
    return static_cast<std::int64_t>(random() % static_cast<unsigned>(n)) + 1;
  };
  auto ago = [&] {
    return "-" + std::to_string(random() % static_cast<unsigned>(span)) + " seconds";
  };
  {
    // One commit for all the rows; otherwise SQLite would commit each insert by itself, which is
    // far slower.
    Transaction tx(*c);
    auto product = c->prepare(
        "INSERT INTO products (name, cost_price, sell_price, track_stock, stock_qty) VALUES (?, ?, "
        "?, ?, ?)");
    auto code = c->prepare("INSERT INTO barcodes (barcode, product_id) VALUES (?, ?)");
    auto tile = c->prepare("INSERT INTO quick_sell_items (product_id, sort_order) VALUES (?, ?)");
    for (int i = 1; i <= kProducts; ++i) {
      product.reset();
      product
          .bind("منتج رقم " + std::to_string(i), 50.0 + i % 300, 60.0 + i % 300, i % 2 == 0, 100.0)
          .run();
      for (int k = 0; k < 2; ++k) {
        code.reset();
        // Two codes a product without overlap: product 1 gets the numbers ending in 2 and 3,
        // product 2 those ending in 4 and 5.
        code.bind(std::to_string(6130000000000 + i * 2 + k), static_cast<std::int64_t>(i)).run();
      }
      if (i % 500 == 0) {
        tile.reset();
        tile.bind(static_cast<std::int64_t>(i), static_cast<std::int64_t>(i / 500)).run();
      }
    }
    auto client = c->prepare("INSERT INTO clients (name) VALUES (?)");
    for (int i = 1; i <= kClients; ++i) {
      client.reset();
      client.bind("Client " + std::to_string(i)).run();
    }
    auto sale = c->prepare(
        "INSERT INTO sales (sale_date, total_price, total_profit, client_id) "
        "VALUES (datetime('now', ?), ?, ?, ?)");
    auto line = c->prepare(
        "INSERT INTO sale_items (sale_id, product_id, name, quantity, cost_price, sell_price) "
        "VALUES (?, ?, ?, 1, 50, 60)");
    auto payment = c->prepare(
        "INSERT INTO payments (client_id, amount, payment_date) VALUES (?, 100, datetime('now', "
        "?))");
    for (int i = 0; i < sales; ++i) {
      sale.reset();
      // AsWritten spaces the sales evenly, oldest first: 4 sales over 100 seconds fall 100, 75, 50
      // and 25 seconds ago. The product is taken in 64 bits because a year's span times the sale
      // index overflows an int.
      const std::string sold =
          dates == SaleDates::Random
              ? ago()
              : "-" + std::to_string(span - static_cast<std::int64_t>(i) * span / sales) +
                    " seconds";
      if (i % 3 == 0) {
        // Sales 0, 6, 12 go to client 1 and sales 3, 9, 15 to a random client, so client 1 gets
        // about half the credit sales.
        const std::int64_t buyer = i % 2 == 0 ? 1 : pick(kClients);
        sale.bind(sold, 240.0, 40.0, buyer).run();
        payment.reset();
        payment.bind(buyer, ago()).run();
      } else {
        sale.bind(sold, 240.0, 40.0, nullptr).run();
      }
      const std::int64_t sale_id = c->last_insert_id();
      for (int k = 0; k < 4; ++k) {
        line.reset();
        line.bind(sale_id, pick(kProducts), "منتج").run();
      }
    }
    for (const char* table : {"damages", "returns"}) {
      const std::string date_column =
          std::string(table) == "damages" ? "damage_date" : "return_date";
      // Table and column names cannot be bound as parameters, so they are joined into the text
      // from the fixed names above.
      auto event =
          c->prepare(std::string("INSERT INTO ") + table + " (product_id, quantity, reason, " +
                     date_column + ") VALUES (?, 1, 'x', datetime('now', ?))");
      for (int i = 0; i < 1000; ++i) {
        event.reset();
        event.bind(pick(kProducts), ago()).run();
      }
    }
    tx.commit();
  }
  shop->busiest_client = 1;
  shop->app = std::make_unique<App>(std::move(store));
  return shop;
}

// Removes every trigger, whatever its purpose; rows the triggers already wrote stay. The names are
// collected before the first drop, so the schema does not change under the query reading it.
void drop_kept_sums(App& app) {
  app.store().write([](Connection& c) {
    std::vector<std::string> triggers;
    auto names = c.prepare("SELECT name FROM sqlite_master WHERE type = 'trigger'");
    while (names.step()) triggers.push_back(names.text(0));
    for (const std::string& trigger : triggers) c.exec(("DROP TRIGGER " + trigger).c_str());
  });
}

}  // namespace tallyforge::bench
