#include <algorithm>
#include <thread>

#include "app/operation_error.hpp"
#include "support/app_fixture.hpp"

namespace tallyforge {
namespace {

class Sales : public testing::AppTest {
 protected:
  std::int64_t stocked(const std::string& name, const std::string& code, double stock,
                       bool track = true) {
    Product p = product(name, {code});
    p.track_stock = track;
    p.stock_qty = stock;
    return app().SaveProduct(p).id;
  }
  double stock_of(std::int64_t id) {
    return number("SELECT stock_qty FROM products WHERE id = " + std::to_string(id));
  }
};

TEST_F(Sales, TotalsProfitClientAndLinesAreStoredAsReceived) {
  struct Case {
    const char* name;
    std::vector<SaleItem> lines;
    std::int64_t client;
    double total;
    double profit;
    const char* stored_client;
  };
  const Case cases[] = {
      {"units and kilograms",
       {{1, "Milk", 2, 60, 80}, {2, "Lentils", 0.5, 320, 400}},
       0,
       360,
       80,
       "NULL"},
      {"one custom line", {{-1, "Custom", 1, 0, 200}}, 7, 200, 0, "7"},
      {"negative client id is cash", {{1, "Milk", 1, 60, 80}}, -3, 80, 20, "NULL"},
  };
  std::int64_t sale = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++sale;
    EXPECT_EQ(app().ProcessSale(c.lines, c.client), sale);
    const std::string id = std::to_string(sale);
    EXPECT_EQ(number("SELECT total_price FROM sales WHERE id = " + id), c.total);
    EXPECT_EQ(number("SELECT total_profit FROM sales WHERE id = " + id), c.profit);
    EXPECT_EQ(text("SELECT COALESCE(client_id, 'NULL') FROM sales WHERE id = " + id),
              c.stored_client);
    EXPECT_EQ(number("SELECT COUNT(*) FROM sale_items WHERE sale_id = " + id),
              static_cast<double>(c.lines.size()));
  }
  EXPECT_EQ(text("SELECT product_id || ' ' || name FROM sale_items WHERE sale_id = 2"),
            "-1 Custom");
}

// The total is each line's amount to the centime, added up to the centime: what the receipt
// prints line by line. Two lines of one product (two price labels) stay two lines, each
// recorded as sent, and both move the stock.
TEST_F(Sales, EachLineCountsToTheCentimeAndTwoLinesOfOneProductStayTwo) {
  const auto lamb = stocked("Lamb", "6130000000002", 10);
  const auto parsley = stocked("Parsley", "6130000000019", 5);
  struct Case {
    const char* name;
    std::vector<SaleItem> lines;
    double total;
  };
  const Case cases[] = {
      {"amounts with centimes", {{-1, "a", 1, 0, 220.25}, {-2, "b", 1, 0, 465.5}}, 685.75},
      // The weights the page works back from labels of 523.50 and 999.00 DA at 1400 DA/kg,
      // and 8.70 DA at 290 DA/kg: 523.502 and 998.998 DA as they stand.
      {"price labels",
       {{lamb, "Lamb", 0.37393, 900, 1400},
        {lamb, "Lamb", 0.71357, 900, 1400},
        {parsley, "Parsley", 0.03, 100, 290}},
       1531.2},
      {"float noise", {{-1, "a", 1, 0, 0.1}, {-2, "b", 1, 0, 0.2}}, 0.3},
      // A gram of a product at 333.33 DA/kg is 0.33 DA on paper, three of them 0.99 DA.
      {"parts of a centime",
       {{-1, "a", 0.001, 0, 333.33}, {-2, "b", 0.001, 0, 333.33}, {-3, "c", 0.001, 0, 333.33}},
       0.99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = std::to_string(app().ProcessSale(c.lines, 0));
    EXPECT_EQ(number("SELECT total_price FROM sales WHERE id = " + id), c.total);
  }
  EXPECT_EQ(text("SELECT group_concat(product_id || ':' || quantity || ':' || sell_price, ' ') "
                 "FROM (SELECT * FROM sale_items WHERE sale_id = 2 ORDER BY id)"),
            std::to_string(lamb) + ":0.37393:1400.0 " + std::to_string(lamb) + ":0.71357:1400.0 " +
                std::to_string(parsley) + ":0.03:290.0");
  EXPECT_DOUBLE_EQ(stock_of(lamb), 10 - 0.37393 - 0.71357);
  EXPECT_DOUBLE_EQ(stock_of(parsley), 5 - 0.03);

  // Sent again with its id, the sale with the two lines of one product is the same sale.
  const std::vector<SaleItem> labels = {{lamb, "Lamb", 0.37393, 900, 1400},
                                        {lamb, "Lamb", 0.37393, 900, 1400}};
  const auto first = app().ProcessSale(labels, 0, "two-labels");
  EXPECT_EQ(app().ProcessSale(labels, 0, "two-labels"), first);
  EXPECT_EQ(number("SELECT total_price FROM sales WHERE id = " + std::to_string(first)), 1047);
  EXPECT_THROW(app().ProcessSale({labels[0]}, 0, "two-labels"), OperationError);
}

TEST_F(Sales, EmptySaleIsRefusedAndWritesNothing) {
  EXPECT_EQ(call("ProcessSale", "[[], 0]"), "error: cannot process empty sale");
  EXPECT_EQ(call("ProcessSale", "[null, 0]"), "error: cannot process empty sale");
  EXPECT_EQ(refusal("ProcessSale", "[[], 0]"), "sale_empty");
  EXPECT_EQ(number("SELECT COUNT(*) FROM sales"), 0);
}

// Quantities that are not goods moving, and texts of megabytes: refused with the store
// as it was, whichever operation they come through.
TEST_F(Sales, NonsenseQuantitiesAndOversizedTextsAreRefusedAndWriteNothing) {
  const auto milk = stocked("Milk", "6130000000002", 5);
  const auto line = [&](const std::string& quantity, const std::string& name = "Milk") {
    return R"([{"product_id":)" + std::to_string(milk) + R"(,"name":")" + name +
           R"(","quantity":)" + quantity + R"(,"cost_price":60,"sell_price":80}])";
  };
  const std::string long_name(201, 'a');
  std::string letters;
  for (int i = 0; i < 200; ++i) letters += "\xd9\x85";  // م
  const std::string id_65(65, '7');
  const std::string reason_501(501, 'r');
  struct Case {
    std::string operation, arguments, error, code;
  };
  const std::string not_positive = "quantity_not_positive";
  const Case cases[] = {
      {"ProcessSale", "[" + line("-5") + ",0]", "a quantity must be greater than 0", not_positive},
      {"ProcessSale", "[" + line("0") + ",0]", "a quantity must be greater than 0", not_positive},
      {"ProcessSale", "[" + line("1", long_name) + ",0]",
       "a line's name is longer than 200 characters", "line_name_too_long most=200"},
      {"ProcessSale", "[" + line("1") + ",0,\"" + id_65 + "\"]",
       "a sale id is longer than 64 characters", "sale_id_too_long most=64"},
      {"ProcessReturn", "[" + std::to_string(milk) + ",-2,\"\"]",
       "a quantity must be greater than 0", not_positive},
      {"RecordDamage", "[" + std::to_string(milk) + ",0,\"\"]", "a quantity must be greater than 0",
       not_positive},
      {"RecordDamage", "[" + std::to_string(milk) + ",1,\"" + reason_501 + "\"]",
       "a reason is longer than 500 characters", "reason_too_long most=500"},
      {"UndoSale", "[\"x\",\"" + reason_501 + "\"]", "a reason is longer than 500 characters",
       "reason_too_long most=500"},
      {"SaveClient", "[\"" + long_name + "\"]", "a name is longer than 200 characters",
       "name_too_long most=200"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.operation, c.arguments), "error: " + c.error) << c.operation;
    EXPECT_EQ(refusal(c.operation, c.arguments), c.code) << c.operation;
  }
  Product named = app().GetCatalog()->front();
  named.name = long_name;
  EXPECT_THROW(app().SaveProduct(named), OperationError);
  // JSON has no NaN: only a caller in C++ can send a price that is not a number.
  try {
    app().ProcessSale({{milk, "Milk", 1, 60, std::nan("")}}, 0);
    ADD_FAILURE() << "sold";
  } catch (const OperationError& e) {
    EXPECT_EQ(testing::coded(e), "sale_price_not_number");
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM returns") + number("SELECT COUNT(*) FROM damages"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM clients"), 0);
  EXPECT_EQ(stock_of(milk), 5);
  // Characters, not bytes: 200 Arabic letters are a name.
  EXPECT_EQ(call("ProcessSale", "[" + line("1", letters) + ",0]").rfind("error", 0),
            std::string::npos);
}

TEST_F(Sales, StockMovesOnlyForTrackedProductsAndNeverBelowZero) {
  const auto tracked = stocked("Milk", "6130000000002", 3);
  const auto untracked = stocked("Bread", "6130000000019", 10, false);
  app().ProcessSale(
      {{tracked, "Milk", 5, 60, 80}, {untracked, "Bread", 4, 8, 10}, {-2, "x", 1, 0, 5}}, 0);
  EXPECT_EQ(stock_of(tracked), 0);
  EXPECT_EQ(stock_of(untracked), 10);

  app().ProcessReturn(tracked, 2, "");
  EXPECT_EQ(stock_of(tracked), 2);
  app().ProcessReturn(untracked, 2, "stale");
  EXPECT_EQ(stock_of(untracked), 10);

  app().RecordDamage(tracked, 0.5, "");
  EXPECT_EQ(stock_of(tracked), 1.5);
  app().RecordDamage(tracked, 9, "broken");
  EXPECT_EQ(stock_of(tracked), 0);
  EXPECT_EQ(text("SELECT quote(reason) FROM damages WHERE id = 1"), "''");
  EXPECT_EQ(number("SELECT COUNT(*) FROM returns"), 2);

  app().SellProduct(untracked, 3);
  EXPECT_EQ(stock_of(untracked), 10);
  app().ProcessReturn(tracked, 4, "");
  app().SellProduct(tracked, 1);
  EXPECT_EQ(stock_of(tracked), 3);
  EXPECT_EQ(call("SellProduct", "[999, 1]"), "error: no rows in result set");
  // The store's own failure crosses as its text alone.
  EXPECT_EQ(refusal("SellProduct", "[999, 1]"), "");
}

// Numbers that no shop writes are refused before the store is touched, with the
// argument named: before, an infinite total or stock broke every later reading.
TEST_F(Sales, NumbersBeyondAnyShopsAreRefusedAndReadingGoesOn) {
  const auto milk = stocked("Milk", "6130000000002", 1e15);
  const std::string id = std::to_string(milk);
  struct Case {
    const char* operation;
    std::string arguments;
    const char* error;
  };
  const Case cases[] = {
      {"ProcessSale",
       R"([[{"product_id":)" + id +
           R"(,"name":"Milk","quantity":1e308,"cost_price":0,"sell_price":10}],0])",
       "ProcessSale: argument 1 (lines) does not fit: [0]: quantity: expected a number between "
       "-1e15 and 1e15, got 1e+308"},
      {"ProcessReturn", "[" + id + R"(,1e308,""])",
       "ProcessReturn: argument 2 (quantity) does not fit: expected a number between -1e15 and "
       "1e15, got 1e+308"},
      {"RecordDamage", "[" + id + R"(,-2e15,""])",
       "RecordDamage: argument 2 (quantity) does not fit: expected a number between -1e15 and "
       "1e15, got -2e+15"},
      {"ProcessSale", R"([[{"product_id":1,"quantity":1e400,"sell_price":10}],0])",
       "ProcessSale: number overflow parsing '1e400'"},
      {"AddPayment", "[1,1e400]", "AddPayment: number overflow parsing '1e400'"},
      {"SaveProduct",
       R"([{"name":"x","barcodes":["6130000000019"],"stock_qty":1e308,"sell_price":1}])",
       "SaveProduct: argument 1 (product) does not fit: stock_qty: expected a number between "
       "-1e15 and 1e15, got 1e+308"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.operation, c.arguments), std::string("error: ") + c.error);
  }
  // The largest numbers accepted still add up to finite figures everywhere.
  EXPECT_EQ(call("ProcessReturn", "[" + id + R"(,1e15,""])"), "null");
  EXPECT_EQ(call("ProcessSale", R"([[{"product_id":-1,"name":"x","quantity":1e15,)"
                                R"("sell_price":1e15}],0])"),
            "1");
  EXPECT_EQ(stock_of(milk), 2e15);
  for (const char* read : {"GetCatalog", "GetClients"}) {
    EXPECT_EQ(call(read, "[]").rfind("error", 0), std::string::npos) << read;
  }
  EXPECT_EQ(call("GetStatistics", R"(["24h","",""])").rfind("error", 0), std::string::npos);
  EXPECT_EQ(number("SELECT COUNT(*) FROM sales"), 1);
}

// A sale that finds the disk full leaves nothing of itself: before, SQLite's own
// rollback left the remaining lines to commit one by one, and the next sale took them.
TEST_F(Sales, ASaleThatRunsOutOfRoomLeavesNothingBehind) {
  const auto milk = stocked("Milk", "6130000000002", 10);
  fill_the_disk();
  const std::vector<SaleItem> lines(400, SaleItem{milk, std::string(200, 'x'), 1, 60, 80});
  const CallResult full =
      bridge().call_parsed("ProcessSale", Json::array({Json::parse(to_json_text(lines)), 0}));
  EXPECT_FALSE(full.ok);
  EXPECT_EQ(full.text, "database or disk is full");
  EXPECT_EQ(number("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM sale_items"), 0);
  EXPECT_EQ(stock_of(milk), 10);

  free_the_disk();
  app().ProcessSale({{milk, "Milk", 1, 60, 80}}, 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM sale_items WHERE sale_id = "
                   "(SELECT id FROM sales WHERE total_price = 80)"),
            1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM sale_items"), 1);
}

// A sale sent again with its id (its reply was lost) answers as the first call did and
// writes nothing more; calls without an id, or with an empty one, sell every time.
TEST_F(Sales, ASaleSentAgainWithItsIdIsRecordedOnce) {
  const auto milk = stocked("Milk", "6130000000002", 100);
  const Client karim = app().SaveClient("Karim");
  const std::string line = R"([{"product_id":)" + std::to_string(milk) +
                           R"(,"name":"Milk","quantity":2,"cost_price":60,"sell_price":400}])";
  const std::string on_credit = "[" + line + "," + std::to_string(karim.id);
  struct Case {
    const char* name;
    std::string arguments;
    int sales_each_time;
  };
  const Case cases[] = {
      {"with an id", on_credit + R"(,"5f0c2a9e41b7d3c8a6e1f2b3c4d5e6f7"])", 0},
      {"without an id", on_credit + "]", 1},
      {"with a null id", on_credit + ",null]", 1},
      {"with an empty id", on_credit + R"(,""])", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is the stored sale's number; a repeat answers the first one's.
    const std::string first = call("ProcessSale", c.arguments);
    EXPECT_EQ(first, text("SELECT MAX(id) FROM sales"));
    const double sales = number("SELECT COUNT(*) FROM sales");
    const double stock = stock_of(milk);
    const double owed = app().GetClientHistory(karim.id).balance;
    for (int again = 0; again < 2; ++again) {
      EXPECT_EQ(call("ProcessSale", c.arguments),
                c.sales_each_time == 0 ? first : std::to_string(std::stoll(first) + again + 1));
    }
    EXPECT_EQ(number("SELECT COUNT(*) FROM sales"), sales + 2 * c.sales_each_time);
    EXPECT_EQ(stock_of(milk), stock - 2 * 2 * c.sales_each_time);
    EXPECT_EQ(app().GetClientHistory(karim.id).balance, owed + 2 * 800 * c.sales_each_time);
  }
  // The same id with other lines is a cart changed after its sale went through: refused,
  // so that the page does not take the new lines for sold.
  const std::string changed = R"([{"product_id":)" + std::to_string(milk) +
                              R"(,"name":"Milk","quantity":3,"cost_price":60,"sell_price":400}])";
  EXPECT_EQ(call("ProcessSale", "[" + changed + R"(,0,"5f0c2a9e41b7d3c8a6e1f2b3c4d5e6f7"])"),
            "error: sale already recorded with other lines");
  EXPECT_EQ(refusal("ProcessSale", "[" + changed + R"(,0,"5f0c2a9e41b7d3c8a6e1f2b3c4d5e6f7"])"),
            "sale_recorded_other_lines");
  // The same lines for another client, or as cash, are not the recorded sale either: a
  // debt answered as recorded would be one nobody owes.
  const double owed = app().GetClientHistory(karim.id).balance;
  const std::string cash = "[" + line + R"(,0,"cash-first"])";
  call("ProcessSale", cash);
  EXPECT_EQ(call("ProcessSale", "[" + line + "," + std::to_string(karim.id) + R"(,"cash-first"])"),
            "error: sale already recorded with another client");
  EXPECT_EQ(call("ProcessSale", "[" + line + R"(,0,"5f0c2a9e41b7d3c8a6e1f2b3c4d5e6f7"])"),
            "error: sale already recorded with another client");
  EXPECT_EQ(refusal("ProcessSale", "[" + line + R"(,0,"5f0c2a9e41b7d3c8a6e1f2b3c4d5e6f7"])"),
            "sale_recorded_other_client");
  EXPECT_EQ(app().GetClientHistory(karim.id).balance, owed);
  // Another id is another sale, and ids are kept only for sales sent with one.
  const std::string another = call("ProcessSale", on_credit + R"(,"another"])");
  EXPECT_EQ(another, text("SELECT MAX(id) FROM sales"));
  EXPECT_EQ(number("SELECT COUNT(*) FROM sales WHERE request_id IS NOT NULL"), 3);
  EXPECT_EQ(call("ProcessSale", "[" + line + ",0,\"x\",1]"),
            "error: ProcessSale takes 2 or 3 arguments, got 4");
  EXPECT_EQ(call("ProcessSale", "[" + line + "]"),
            "error: ProcessSale takes 2 or 3 arguments, got 1");
  EXPECT_EQ(call("ProcessSale", "[" + line + ",0,7]"),
            "error: ProcessSale: argument 3 (sale id) does not fit: expected a text, got number");
}

// A debt sale of a tracked product, an untracked one and a custom line, undone after the
// prices changed: each line comes back at the price it was sold for, stock and debt go
// back, the sale stays, and statistics show one return of the whole sale.
TEST_F(Sales, AnUndoneSaleComesBackWholeAsOneReturnOnce) {
  const auto milk = stocked("Milk", "6130000000002", 10);
  const auto bread = stocked("Bread", "6130000000019", 0, false);
  const Client karim = app().SaveClient("Karim");
  app().ProcessSale({{7, "Other", 1, 10, 20}}, 0, "earlier");
  app().ProcessSale(
      {{milk, "Milk", 2, 60, 80}, {bread, "Bread", 3, 10, 15}, {-1, "Custom 1", 1, 0, 50}},
      karim.id, "cart-2");
  Product dearer = app().GetProductByBarcode("6130000000002");
  dearer.sell_price = 95;
  app().SaveProduct(dearer);

  EXPECT_EQ(call("UndoSale", R"(["cart-2", "Sale undone"])"), "null");
  EXPECT_EQ(call("UndoSale", R"(["cart-2", "Sale undone"])"), "null");

  EXPECT_EQ(number("SELECT COUNT(*) FROM sales"), 2);
  EXPECT_EQ(text("SELECT group_concat(product_id || ':' || quantity || '@' || sell_price, ' ') "
                 "FROM (SELECT * FROM returns ORDER BY id)"),
            std::to_string(milk) + ":2.0@80.0 " + std::to_string(bread) + ":3.0@15.0 -1:1.0@50.0");
  EXPECT_EQ(stock_of(milk), 10);
  EXPECT_EQ(stock_of(bread), 0);
  const auto history = app().GetClientHistory(karim.id);
  EXPECT_EQ(history.balance, 0);
  ASSERT_TRUE(history.history);
  ASSERT_EQ(history.history->size(), 2U);
  EXPECT_EQ(history.history->front().type, "return");
  EXPECT_EQ(history.history->front().amount, 255);
  EXPECT_EQ(app().GetClients().front().balance, 0);

  const StatsSummary stats = app().GetStatistics("24h", "", "");
  EXPECT_EQ(stats.total_sales, 2);
  EXPECT_EQ(stats.total_revenue, 20);
  EXPECT_EQ(stats.total_profit, 10);
  ASSERT_EQ(stats.sales.size(), 3U);
  const auto returned = std::find_if(stats.sales.begin(), stats.sales.end(),
                                     [](const Sale& row) { return row.is_return; });
  ASSERT_NE(returned, stats.sales.end());
  const Sale& back = *returned;
  EXPECT_EQ(back.total_price, 255);
  EXPECT_EQ(back.total_profit, 55);
  EXPECT_EQ(back.reason, "Sale undone");
  EXPECT_EQ(back.client_name, "Karim");
  ASSERT_TRUE(back.items);
  EXPECT_EQ(back.items->size(), 3U);
  EXPECT_EQ(back.items->back().name, "Custom 1");
}

TEST_F(Sales, AnUndoThatCannotBeDoneWritesNothing) {
  const auto milk = stocked("Milk", "6130000000002", 10);
  app().ProcessSale({{milk, "Milk", 2, 60, 80}}, 0, "old-cart");
  app().ProcessSale({{milk, "Milk", 1, 60, 80}}, 0);
  sql("UPDATE sales SET sale_date = datetime('now', '-11 minutes') WHERE request_id = 'old-cart'");
  struct Case {
    const char* arguments;
    const char* answer;
    const char* code;
  };
  const Case cases[] = {
      {R"(["old-cart", ""])", "error: sale is too old to undo", "sale_too_old_to_undo"},
      {R"(["never-sold", ""])", "error: sale not found", "sale_not_found"},
      {R"(["", ""])", "error: sale id is required", "sale_id_required"},
      {R"(["old-cart"])", "error: UndoSale takes 2 arguments, got 1", "bad_call"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(call("UndoSale", c.arguments), c.answer);
    EXPECT_EQ(refusal("UndoSale", c.arguments), c.code);
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM returns"), 0);
  EXPECT_EQ(stock_of(milk), 7);
}

// The program is closed (or killed) after the sale's commit and before its reply: the
// page sends the kept cart again with its id to the next run, which records nothing.
TEST(SalesAcrossRuns, ASaleSentAgainToTheNextRunIsRecordedOnce) {
  testing::TempDir dir;
  Settings settings;
  settings.passphrase = testing::kTestPassphrase;
  const auto open = [&] {
    return std::make_unique<App>(open_store(dir / "Database.db", settings, dir / "config"));
  };
  std::int64_t milk = 0;
  {
    auto first = open();
    Product p{
        .name = "Milk", .cost_price = 60, .sell_price = 80, .track_stock = true, .stock_qty = 10};
    p.barcodes = std::vector<std::string>{"6130000000002"};
    milk = first->SaveProduct(p).id;
    first->ProcessSale({{milk, "Milk", 3, 60, 80}}, 0, "cart-1");
  }
  auto next = open();
  next->ProcessSale({{milk, "Milk", 3, 60, 80}}, 0, "cart-1");
  const auto catalog = next->GetCatalog();
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->front().stock_qty, 7);
  EXPECT_EQ(next->GetStatistics("24h", "", "").total_sales, 1);
}

// Eight tills sell the same tracked product at once: every sale lands and the stock
// ends exactly right.
TEST_F(Sales, ConcurrentSalesOfOneProductAllLand) {
  const auto milk = stocked("Milk", "6130000000002", 5000);
  constexpr int kThreads = 8;
  constexpr int kSalesEach = 200;
  std::atomic<int> failures{0};
  std::vector<std::thread> tills;
  for (int t = 0; t < kThreads; ++t) {
    tills.emplace_back([&] {
      for (int i = 0; i < kSalesEach; ++i) {
        const CallResult r = bridge().call(
            "ProcessSale",
            R"([[{"product_id":)" + std::to_string(milk) +
                R"(,"name":"Milk","quantity":1,"cost_price":60,"sell_price":80}], 0])");
        if (!r.ok) {
          ++failures;
          ADD_FAILURE() << r.text;
        }
      }
    });
  }
  for (auto& t : tills) t.join();
  EXPECT_EQ(failures.load(), 0);
  // Eight at once never need more connections, and so key derivations, than the pool keeps.
  EXPECT_LE(app().store().connections_opened(), Store::kConnections);
  EXPECT_EQ(number("SELECT COUNT(*) FROM sales"), kThreads * kSalesEach);
  EXPECT_EQ(stock_of(milk), 5000 - kThreads * kSalesEach);
}

}  // namespace
}  // namespace tallyforge
