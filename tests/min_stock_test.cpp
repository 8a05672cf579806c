// Minimum stocks: a product's own, kept through saves and stock changes, and the shop's
// default in settings.json, through the bridge.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/app_fixture.hpp"

namespace tallyforge {
namespace {

using Json = nlohmann::ordered_json;

class MinStock : public testing::AppTest {
 protected:
  // The answer is the product as saved, with the id that later saves and lookups need. An error
  // answer is not JSON, so after the failed check the parse throws and the test ends there.
  Json saved(const Json& product) {
    const std::string answer = call("SaveProduct", Json::array({product}).dump());
    EXPECT_EQ(answer.rfind("error", 0), std::string::npos) << answer;
    return Json::parse(answer);
  }

  // Looks in the catalogue rather than at the save's own answer, so it shows what was really kept.
  // An empty catalogue is null, over which the loop runs zero times.
  Json stored(std::int64_t id) {
    for (const auto& p : Json::parse(call("GetCatalog", "[]"))) {
      if (p["id"] == id) return p;
    }
    return nullptr;
  }
};

TEST_F(MinStock, AProductKeepsItsOwnMinimumOrNoneThroughSavesAndSales) {
  Json milk = {{"name", "Lait 1 L"},      {"cost_price", 60},    {"sell_price", 70},
               {"barcodes", {"6130001"}}, {"track_stock", true}, {"stock_qty", 12},
               {"min_stock", 6}};
  milk = saved(milk);
  EXPECT_EQ(stored(milk["id"])["min_stock"], 6);

  // A save from the editor, with the stock it loaded, keeps a minimum it sends.
  milk["min_stock"] = 2.5;
  // The same 12 as stock_qty, so this save brings no stock change and the sale below starts from
  // 12.
  milk["loaded_stock"] = 12;
  saved(milk);
  EXPECT_EQ(stored(milk["id"])["min_stock"], 2.5);

  // A sale changes the stock only.
  EXPECT_EQ(call("ProcessSale",
                 R"([[{"product_id":)" + milk["id"].dump() +
                     R"(,"name":"Lait 1 L","quantity":3,"cost_price":60,"sell_price":70}],0])"),
            "1");
  // 12 in stock less the 3 sold.
  EXPECT_EQ(stored(milk["id"])["stock_qty"], 9);
  EXPECT_EQ(stored(milk["id"])["min_stock"], 2.5);

  // Null, or no key (an older caller), takes the shop's default again.
  milk["min_stock"] = nullptr;
  // The sale left 9 in stock, so the 12 loaded earlier no longer holds; this save goes without the
  // key.
  milk.erase("loaded_stock");
  saved(milk);
  EXPECT_TRUE(stored(milk["id"])["min_stock"].is_null());
  Json bread = {{"name", "Pain"}, {"cost_price", 8}, {"sell_price", 10}, {"barcodes", {"6130002"}}};
  // Bread never had the key, while milk sent it as null: both must read back as null, not as the
  // default's number.
  EXPECT_TRUE(stored(saved(bread)["id"])["min_stock"].is_null());
}

TEST_F(MinStock, ANegativeOrNonNumericMinimumIsRefusedAndNothingIsWritten) {
  // Left open after the last key, so that each call below adds its own value and closes the
  // object.
  const std::string product =
      R"({"name":"Sucre","cost_price":90,"sell_price":110,"barcodes":["6130003"],"min_stock":)";
  EXPECT_EQ(call("SaveProduct", "[" + product + "-1}]"),
            "error: a minimum stock cannot be negative");
  EXPECT_EQ(refusal("SaveProduct", "[" + product + "-1}]"), "min_stock_negative");
  // Text is refused for its type and not turned into a number, even when it reads as one.
  EXPECT_EQ(call("SaveProduct", "[" + product + R"("5"}])"),
            "error: SaveProduct: argument 1 (product) does not fit: min_stock: expected a number, "
            "got string");
  EXPECT_EQ(refusal("SaveProduct", "[" + product + R"("5"}])"), "bad_call");
  // None of the refused saves left a product: an empty catalogue answers null.
  EXPECT_EQ(call("GetCatalog", "[]"), "null");
}

TEST_F(MinStock, TheShopsDefaultIsSavedBesideTheOtherSettings) {
  EXPECT_EQ(call("GetDefaultMinStock", "[]"), "0");
  // Made by hand because an ofstream does not create missing folders.
  std::filesystem::create_directories(config_dir());
  std::ofstream(config_dir() / "settings.json") << R"({"passphrase": "0123abcd"})";
  EXPECT_EQ(call("SaveDefaultMinStock", "[4.5]"), "4.5");
  EXPECT_EQ(call("GetDefaultMinStock", "[]"), "4.5");
  EXPECT_EQ(call("SaveDefaultMinStock", "[-2]"), "error: a minimum stock cannot be negative");
  EXPECT_EQ(refusal("SaveDefaultMinStock", "[-2]"), "min_stock_negative");
  EXPECT_EQ(call("GetDefaultMinStock", "[]"), "4.5");

  // Read straight from the disk, since the bridge's answer says nothing of the other keys.
  std::ifstream in(config_dir() / "settings.json");
  const Json file = Json::parse(in);
  EXPECT_EQ(file["passphrase"], "0123abcd");
  EXPECT_EQ(file["default_min_stock"], 4.5);

  // Replaces the whole file behind the program's back. The wrong type must be reported, not read
  // as the default 0.
  std::ofstream(config_dir() / "settings.json") << R"({"default_min_stock": "five"})";
  EXPECT_EQ(call("GetDefaultMinStock", "[]"),
            "error: " + (config_dir() / "settings.json").string() +
                ": default_min_stock is not a number of 0 or more");
}

}  // namespace
}  // namespace tallyforge
