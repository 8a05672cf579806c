#include <gtest/gtest.h>

#include <barrier>
#include <fstream>
#include <thread>

#include "store/schema.hpp"
#include "store/store_error.hpp"
#include "store/transaction.hpp"
#include "support/test_store.hpp"

namespace tallyforge {
namespace {

using testing::kTestPassphrase;
using testing::TestStore;

std::string query_text(Connection& c, const char* sql) {
  auto s = c.prepare(sql);
  return s.step() ? s.text(0) : std::string{};
}

std::int64_t query_int(Connection& c, const char* sql) {
  auto s = c.prepare(sql);
  return s.step() ? s.int64(0) : -1;
}

std::string schema_of(Connection& c) {
  auto s =
      c.prepare("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master ORDER BY name)");
  return s.step() ? s.text(0) : std::string{};
}

TEST(Store, IsSqlcipher4WithDefaultSettingsAndNotPlainSqlite) {
  TestStore t;
  auto c = t.store->connect();
  EXPECT_EQ(query_text(*c, "PRAGMA cipher_version").substr(0, 2), "4.");
  EXPECT_EQ(query_int(*c, "PRAGMA kdf_iter"), 256000);
  EXPECT_EQ(query_int(*c, "PRAGMA cipher_page_size"), 4096);

  std::ifstream file(t.dir / "Database.db", std::ios::binary);
  std::string header(16, '\0');
  file.read(header.data(), 16);
  EXPECT_NE(header, std::string("SQLite format 3\0", 16));
}

TEST(Store, NewStoreHoldsTheNineTablesAndTheKeptSumsAndReopeningChangesNothing) {
  TestStore t;
  std::string before;
  {
    auto c = t.store->connect();
    EXPECT_EQ(
        query_text(*c,
                   "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                   "WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid)"),
        "clients,payments,products,barcodes,sales,sale_items,quick_sell_items,damages,returns,"
        "product_months,product_days,sale_hours");
    c->exec("INSERT INTO clients (name) VALUES ('Karim')");
    before = schema_of(*c);
  }
  Settings settings;
  settings.passphrase = kTestPassphrase;
  auto again = open_store(t.dir / "Database.db", settings, t.dir / "config");
  auto c = again->connect();
  EXPECT_EQ(schema_of(*c), before);
  EXPECT_EQ(query_text(*c, "SELECT name FROM clients"), "Karim");
}

TEST(Store, OldStoreGainsTheNewColumnsAndKeepsItsSalesReturnsAndCodes) {
  testing::TempDir dir;
  const auto file = dir / "Database.db";
  {
    Store old(file, kTestPassphrase);
    auto c = old.connect();
    c->exec(
        "CREATE TABLE sales (id INTEGER PRIMARY KEY AUTOINCREMENT, sale_date DATETIME DEFAULT "
        "CURRENT_TIMESTAMP, total_price REAL NOT NULL, total_profit REAL NOT NULL);"
        "INSERT INTO sales (total_price, total_profit) VALUES (120, 20);"
        "CREATE TABLE sale_items (id INTEGER PRIMARY KEY AUTOINCREMENT, sale_id INTEGER NOT "
        "NULL, product_id INTEGER NOT NULL, name TEXT NOT NULL, quantity REAL NOT NULL, "
        "cost_price REAL NOT NULL, sell_price REAL NOT NULL);"
        "INSERT INTO sale_items (sale_id, product_id, name, quantity, cost_price, sell_price) "
        "VALUES (1, 1, 'Semoule 1 kg', 1, 90, 100), (1, -1, 'Custom', 1, 0, 20);"
        "CREATE TABLE returns (id INTEGER PRIMARY KEY AUTOINCREMENT, product_id INTEGER NOT "
        "NULL, quantity REAL NOT NULL, reason TEXT DEFAULT NULL, return_date DATETIME DEFAULT "
        "CURRENT_TIMESTAMP);"
        "INSERT INTO returns (product_id, quantity) VALUES (1, 2);"
        "CREATE TABLE barcodes (barcode TEXT PRIMARY KEY, product_id INTEGER NOT NULL);"
        "INSERT INTO barcodes VALUES ('6130000000002', 1);"
        "CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
        "cost_price REAL NOT NULL, sell_price REAL NOT NULL, track_stock INTEGER DEFAULT 0, "
        "stock_qty REAL DEFAULT 0, is_weighable INTEGER DEFAULT 0);"
        "INSERT INTO products (name, cost_price, sell_price, track_stock, stock_qty) "
        "VALUES ('Semoule 1 kg', 90, 120, 1, 4);");
  }
  Settings settings;
  settings.passphrase = kTestPassphrase;
  auto store = open_store(file, settings, dir / "config");
  auto c = store->connect();
  EXPECT_EQ(
      query_int(*c, "SELECT COUNT(*) FROM sales WHERE client_id IS NULL AND total_price = 120"), 1);
  // A return made before undone sales existed undoes no sale and keeps today's prices.
  EXPECT_EQ(query_int(*c,
                      "SELECT COUNT(*) FROM returns WHERE quantity = 2 AND sale_id IS NULL AND "
                      "name IS NULL AND cost_price IS NULL AND sell_price IS NULL"),
            1);
  // A code stored before packs existed is a unit code.
  EXPECT_EQ(query_int(*c, "SELECT pack_quantity FROM barcodes WHERE barcode = '6130000000002'"), 1);
  // The lines already sold are summed per product and day; the custom line is not.
  EXPECT_EQ(query_text(*c,
                       "SELECT group_concat(product_id || ':' || lines || ':' || quantity || ':' "
                       "|| revenue || ':' || profit || ':' || (span = date('now'))) "
                       "FROM product_days"),
            "1:1:1.0:100.0:10.0:1");
  // And the sales already made per hour.
  EXPECT_EQ(query_text(*c,
                       "SELECT group_concat(sales || ':' || revenue || ':' || credit || ':' || "
                       "profit || ':' || (span = strftime('%Y-%m-%d %H', 'now'))) FROM sale_hours"),
            "1:120.0:0.0:20.0:1");
  // A product stored before minimums existed takes the shop's default.
  EXPECT_EQ(
      query_int(*c, "SELECT COUNT(*) FROM products WHERE stock_qty = 4 AND min_stock IS NULL"), 1);
}

TEST(Store, OpeningRefusesAForeignFileAsTheSchemaStep) {
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"garbage", std::string(8192, 'x')},
      {"plain sqlite header", std::string("SQLite format 3\0", 16) + std::string(4080, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    std::ofstream(dir / "Database.db", std::ios::binary) << c.content;
    Settings settings;
    settings.passphrase = kTestPassphrase;
    try {
      open_store(dir / "Database.db", settings, dir / "config");
      ADD_FAILURE() << "opened";
    } catch (const OpenStoreError& e) {
      EXPECT_STREQ(e.what(), "Failed to initialize database tables:file is not a database");
    }
  }
}

TEST(Store, TransactionRollsBackUnlessCommitted) {
  TestStore t;
  auto c = t.store->connect();
  {
    Transaction tx(*c);
    c->exec("INSERT INTO clients (name) VALUES ('dropped')");
  }
  {
    Transaction tx(*c);
    c->exec("INSERT INTO clients (name) VALUES ('kept')");
    tx.commit();
  }
  EXPECT_EQ(query_text(*c, "SELECT group_concat(name) FROM clients"), "kept");
  EXPECT_FALSE(c->in_transaction());
}

TEST(Store, SequentialWorkReusesOneConnection) {
  TestStore t;
  const auto opened = t.store->connections_opened();
  for (int i = 0; i < 50; ++i) {
    auto c = t.store->connect();
    query_int(*c, "SELECT COUNT(*) FROM products");
  }
  EXPECT_EQ(t.store->connections_opened(), opened);
}

TEST(Store, OverlappingWorkOpensNoMoreConnectionsThanOverlap) {
  TestStore t;
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (int n = 0; n < 25; ++n) {
        auto c = t.store->connect();
        query_int(*c, "SELECT COUNT(*) FROM products");
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_LE(t.store->connections_opened(), static_cast<std::size_t>(kThreads + 1));
}

// Two sales of the same stock start together: each reads the stock, then writes it.
// With a deferred begin both would read, and one would fail at once with "database is
// locked"; the immediate begin makes the second wait for the first to commit.
TEST(Store, OverlappingReadThenWriteTransactionsBothSucceed) {
  TestStore t;
  t.store->connect()->exec(
      "INSERT INTO products (name, cost_price, sell_price, track_stock, stock_qty) "
      "VALUES ('Milk', 80, 100, 1, 10)");
  std::barrier start(2);
  auto sell_one = [&] {
    auto c = t.store->connect();
    start.arrive_and_wait();
    Transaction tx(*c);
    const auto stock = query_int(*c, "SELECT stock_qty FROM products WHERE id = 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    c->prepare("UPDATE products SET stock_qty = ? WHERE id = 1").bind(stock - 1).run();
    tx.commit();
  };
  std::thread first(sell_one);
  std::thread second(sell_one);
  first.join();
  second.join();
  EXPECT_EQ(query_int(*t.store->connect(), "SELECT stock_qty FROM products WHERE id = 1"), 8);
}

// After a full disk SQLite rolls the whole transaction back by itself. A write that
// caught that error and went on would commit its later statements one by one; they are
// refused instead, and nothing of the write remains.
TEST(Store, AWriteEndsWhenSQLiteHasRolledItBack) {
  TestStore t;
  {
    auto c = t.store->connect();
    c->exec("CREATE TABLE notes (text TEXT)");
  }
  EXPECT_THROW(t.store->write([](Connection& c) {
    c.prepare("INSERT INTO notes (text) VALUES (?)").bind("first").run();
    const auto pages = query_int(c, "PRAGMA page_count");
    c.exec(("PRAGMA max_page_count = " + std::to_string(pages)).c_str());
    try {
      c.prepare("INSERT INTO notes (text) VALUES (?)").bind(std::string(20000, 'x')).run();
    } catch (const StoreError& e) {
      EXPECT_EQ(e.code(), SQLITE_FULL);
    }
    c.exec("PRAGMA max_page_count = 1073741823");
    c.prepare("INSERT INTO notes (text) VALUES (?)").bind("after").run();
  }),
               StoreError);
  EXPECT_EQ(query_int(*t.store->connect(), "SELECT COUNT(*) FROM notes"), 0);
}

TEST(Store, StoreErrorsCarrySqlitesOwnMessage) {
  TestStore t;
  auto c = t.store->connect();
  c->exec("INSERT INTO barcodes (barcode, product_id) VALUES ('6130000000017', 1)");
  try {
    c->prepare("INSERT INTO barcodes (barcode, product_id) VALUES (?, ?)")
        .bind("6130000000017", 2)
        .run();
    ADD_FAILURE() << "duplicate barcode stored";
  } catch (const StoreError& e) {
    EXPECT_STREQ(e.what(), "UNIQUE constraint failed: barcodes.barcode");
  }
}

}  // namespace
}  // namespace tallyforge
