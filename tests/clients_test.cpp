/*
 * Exercises client accounts, in part through the app's methods and in part through the JSON calls:
 * listing, naming, payments and history. A balance here is what a client's sales add up to less
 * what they have paid, so it goes negative once they have paid more than they owe. The first three
 * tests run on the fixture's store, while the last builds a store file of its own, closes it,
 * changes a byte on disk and opens it again.
 */
#include <fstream>

#include "store/store_error.hpp"
#include "support/app_fixture.hpp"

namespace tallyforge {
namespace {

class Clients : public testing::AppTest {};

// The clients are saved in an order that differs from the expected one, so creation order cannot
// pass for sorting. By bytes, a space (0x20) comes before 'A' (0x41), then 'a' (0x61), then the
// UTF-8 lead bytes of Arabic letters (0xD9).
TEST_F(Clients, ListIsEmptyArrayThenSortedByteWiseWithBalances) {
  EXPECT_EQ(call("GetClients", "[]"), "[]");
  const Client arabic = app().SaveClient("كريم");
  const Client lower = app().SaveClient("ali");
  const Client upper = app().SaveClient("Ali");
  // A name made of spaces is accepted and kept untrimmed.
  EXPECT_EQ(app().SaveClient("   ").name, "   ");
  app().ProcessSale({{1, "Milk", 1, 60, 1500}}, upper.id);
  app().ProcessSale({{1, "Milk", 1, 60, 300}}, upper.id);
  // Client id 0 makes this a sale to nobody, so its 999 must not turn up in a balance below.
  app().ProcessSale({{1, "Milk", 1, 60, 999}}, 0);
  app().AddPayment(upper.id, 1000);
  app().AddPayment(upper.id, 200);
  app().AddPayment(lower.id, 50);

  const auto clients = app().GetClients();
  std::vector<std::string> names;
  for (const auto& c : clients) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"   ", "Ali", "ali", "كريم"}));
  // 1500 + 300 sold, less 1000 + 200 paid.
  EXPECT_EQ(clients[1].balance, 600);
  EXPECT_EQ(clients[2].balance, -50);
  EXPECT_EQ(clients[3].balance, 0);
  EXPECT_EQ(clients[3].id, arabic.id);
}

// No client has been saved, so id 1 does not exist either: the argument's own error has to win
// over whatever the lookup would give.
TEST_F(Clients, FixedErrorsComeBeforeTheStoreIsTouched) {
  struct Case {
    const char* operation;
    const char* arguments;
    const char* error;
    const char* code;
  };
  const Case cases[] = {
      {"SaveClient", R"([""])", "name is required", "name_required"},
      {"UpdateClientName", R"([1, ""])", "name is required", "name_required"},
      {"AddPayment", "[1, 0]", "amount must be greater than 0", "amount_not_positive"},
      {"AddPayment", "[1, -50]", "amount must be greater than 0", "amount_not_positive"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.operation, c.arguments), std::string("error: ") + c.error)
        << c.operation << c.arguments;
    EXPECT_EQ(refusal(c.operation, c.arguments), c.code) << c.operation << c.arguments;
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM clients") + number("SELECT COUNT(*) FROM payments"), 0);
  // Renaming an unknown id is not an error, it answers null.
  EXPECT_EQ(call("UpdateClientName", R"([42, "nobody"])"), "null");
}

TEST_F(Clients, HistoryIsNewestFirstWithLinesAndTheBalance) {
  // An unknown client gets a null history and a zero balance instead of an error.
  EXPECT_EQ(call("GetClientHistory", "[1]"), R"({"history":null,"balance":0})");
  const Client karim = app().SaveClient("Karim");
  app().ProcessSale({{1, "Milk", 2, 60, 750}}, karim.id);
  app().ProcessSale({{1, "Tea", 1, 100, 150}, {-1, "Custom", 1, 0, 150}}, karim.id);
  app().AddPayment(karim.id, 1000);
  app().AddPayment(karim.id, 200);
  app().ProcessSale({{1, "Cash", 1, 1, 2}}, 0);
  // Spread the events over days; payment 1 and sale 2 share a second, the higher id first.
  sql("UPDATE sales SET sale_date = '2026-01-0' || id || ' 10:00:00'");
  // Sale n falls on 1 January plus n - 1 days and payment n one day later, so payment 1 lands on
  // the 2nd with sale 2. Gluing the number after '0' gives a valid date while ids have a single
  // digit.
  sql("UPDATE payments SET payment_date = '2026-01-0' || (id + 1) || ' 10:00:00'");
  sql("UPDATE payments SET payment_date = '2026-01-05 10:00:00' WHERE id = 2");

  const ClientHistoryResponse h = app().GetClientHistory(karim.id);
  ASSERT_TRUE(h.history);
  std::vector<std::string> order;
  for (const auto& item : *h.history) order.push_back(item.type + std::to_string(item.id));
  EXPECT_EQ(order, (std::vector<std::string>{"payment2", "sale2", "payment1", "sale1"}));
  // 2 x 750 + 150 + 150 = 1800 sold, less 1200 paid. The cash sale of 2 stays out of both the
  // balance and the order above.
  EXPECT_EQ(h.balance, 600);
  const auto& sale2 = (*h.history)[1];
  ASSERT_TRUE(sale2.items);
  ASSERT_EQ(sale2.items->size(), 2U);
  EXPECT_EQ((*sale2.items)[1].product_id, -1);
  EXPECT_EQ(sale2.amount, 300);
  EXPECT_FALSE((*h.history)[0].items.has_value());

  app().AddPayment(karim.id, 5000);  // more than the debt: accepted
  EXPECT_EQ(app().GetClientHistory(karim.id).balance, -4400);
}

// One flipped byte in a table's page of a real store file: the history of a client who
// owes 800 fails with the store's own text, as the list of clients does, and never
// answers a balance of 0.
TEST(DamagedStore, AClientsHistoryReportsTheFailedReadNotAZeroBalance) {
  for (const char* table : {"payments", "sales", "sale_items"}) {
    SCOPED_TRACE(table);
    testing::TempDir dir;
    const auto file = dir / "Database.db";
    Settings settings;
    settings.passphrase = testing::kTestPassphrase;
    std::int64_t karim = 0;
    std::int64_t root_page = 0;
    {
      // The inner scope destroys the app, and with it its hold on the store, before the file's
      // bytes are changed underneath.
      App app(open_store(file, settings, dir / "config"));
      karim = app.SaveClient("Karim").id;
      app.ProcessSale({{-1, "Flour", 1, 0, 1000}}, karim);
      app.AddPayment(karim, 200);
      ASSERT_EQ(app.GetClientHistory(karim).balance, 800);
      auto c = app.store().connect();
      auto root = c->prepare("SELECT rootpage FROM sqlite_master WHERE name = ?");
      root.bind(table);
      ASSERT_TRUE(root.step());
      root_page = root.int64(0);
    }
    {
      std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
      // SQLite numbers pages from 1, so page n starts at (n - 1) * 4096: for root page 5 the byte
      // changed is 16384 + 200 = 16584.
      bytes.seekg((root_page - 1) * 4096 + 200);
      const char old = static_cast<char>(bytes.get());
      // Reading moved the position one byte on, and a file stream needs a seek between a read and
      // a write.
      bytes.seekp((root_page - 1) * 4096 + 200);
      bytes.put(static_cast<char>(old ^ 0x10));
    }
    App app(open_store(file, settings, dir / "config"));
    Bridge bridge(app_operations(app));
    std::string store_text;
    // Reading the damaged table directly yields the text that the bridge must pass on. If nothing
    // is thrown the text stays empty, and the assertion below stops the test from passing on
    // undetected damage.
    try {
      auto c = app.store().connect();
      c->exec((std::string("SELECT * FROM ") + table).c_str());
    } catch (const StoreError& e) {
      store_text = e.what();
    }
    ASSERT_FALSE(store_text.empty()) << "the flipped byte went unnoticed";
    const CallResult history = bridge.call("GetClientHistory", "[" + std::to_string(karim) + "]");
    EXPECT_FALSE(history.ok) << history.text;
    EXPECT_EQ(history.text, store_text);
    // The client list is compared for payments and sales, whose amounts make up a balance;
    // sale_items holds the lines that a history shows.
    if (std::string_view(table) != "sale_items") {
      EXPECT_EQ(bridge.call("GetClients", "[]").text, store_text);
    }
  }
}

}  // namespace
}  // namespace tallyforge
