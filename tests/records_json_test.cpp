/*
 * Pins the JSON text of the shop's records in both directions. Encoding is compared byte for byte,
 * so a renamed key, a changed key order or another number format fails here. Decoding goes through
 * a parsed Json value into a record or list, and is checked for defaults as well as for the exact
 * text of its errors. The tests share no state and need no store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/records.hpp"

namespace tallyforge {
namespace {

TEST(RecordsJson, EncodesEveryKeyInOrderWithNullOrEmptyListsAndShortestNumbers) {
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  // Barcodes, packs and min_stock stay unset, which must come out as null rather than as missing
  // keys.
  const Product bare{
      .id = 7, .name = "حليب", .cost_price = 80, .sell_price = 100.5, .sort_order = -1};
  Product coded = bare;
  // The leading zero shows why barcodes must stay text: as a number, 0613000000001 would lose it.
  coded.barcodes = std::vector<std::string>{"0613000000001"};
  const Sale damage{.id = -4,
                    .date = "2026-12-15 10:00:00",
                    .items = std::vector<SaleItem>{{1, "x", 2, 3, 4}},
                    .total_profit = -6,
                    .is_damage = true};
  // Every text is encoded while this table is built, so an encoder that throws ends the test
  // before any row is compared. The number rows fix where exponents begin: 0.000001 is written out
  // but 1e-7 becomes 1e-07, and 123456789012345680000 is written out but 1e21 becomes 1e+21.
  // Negative zero keeps its sign.
  const Case cases[] = {
      {"product without barcodes", to_json_text(bare),
       R"({"id":7,"name":"حليب","cost_price":80,"sell_price":100.5,"barcodes":null,"packs":null,)"
       R"("track_stock":false,"stock_qty":0,"in_quick_sell":false,"is_weighable":false,"min_stock":null,"sort_order":-1})"},
      {"barcodes stay text", to_json_text(coded),
       R"({"id":7,"name":"حليب","cost_price":80,"sell_price":100.5,"barcodes":["0613000000001"],)"
       R"("packs":null,"track_stock":false,"stock_qty":0,"in_quick_sell":false,"is_weighable":false,"min_stock":null,"sort_order":-1})"},
      {"numbers", to_json_text(SaleItem{-3, "x", 0.25, 1e21, 0.1}),
       R"({"product_id":-3,"name":"x","quantity":0.25,"cost_price":1e+21,"sell_price":0.1,"amount":0,"profit":0})"},
      {"small and large numbers",
       to_json_text(
           std::vector<double>{1e-7, 0.000001, 123456789012345680000.0, -0.5, 150.0, 0, -0.0}),
       R"([1e-07,0.000001,123456789012345680000,-0.5,150,0,-0])"},
      {"damage row", to_json_text(damage),
       R"({"id":-4,"date":"2026-12-15 10:00:00","items":[{"product_id":1,"name":"x","quantity":2,)"
       R"("cost_price":3,"sell_price":4,"amount":0,"profit":0}],"total_price":0,"total_profit":-6,"is_damage":true,"reason":"",)"
       R"("is_return":false,"client_id":0,"client_name":""})"},
      {"client", to_json_text(Client{3, "Karim", -12.5}),
       R"({"id":3,"name":"Karim","balance":-12.5})"},
      {"history without events", to_json_text(ClientHistoryResponse{}),
       R"({"history":null,"balance":0})"},
      {"payment event",
       to_json_text(ClientHistoryItem{5, "2026-01-01 08:00:00", "payment", 300, std::nullopt}),
       R"({"id":5,"date":"2026-01-01 08:00:00","type":"payment","amount":300,"items":null})"},
      {"texts are escaped and bad UTF-8 replaced",
       to_json_text(std::string("a\"\\\n\x01\xff\xd8\xa8")),
       "\"a\\\"\\\\\\n\\u0001\xEF\xBF\xBD\xd8\xa8\""},
      {"empty statistics", to_json_text(StatsSummary{}),
       R"({"total_sales":0,"total_revenue":0,"total_profit":0,"sales":[]})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, c.expected) << c.name;
  }
}

TEST(RecordsJson, DecodesRecordsWithZeroValuesForMissingKeysAndIgnoresUnknownOnes) {
  Product p;
  decode(Json::parse(R"({"name":"Tea","barcodes":null,"colour":"green","cost_price":12})"), p);
  EXPECT_EQ(p.id, 0);
  EXPECT_EQ(p.name, "Tea");
  EXPECT_EQ(p.cost_price, 12);
  EXPECT_FALSE(p.barcodes.has_value());
  EXPECT_FALSE(p.track_stock);

  std::vector<SaleItem> lines;
  // The empty object still counts as a line, with every field at its default.
  decode(Json::parse(R"([{"product_id":-1,"quantity":1.5}, {}])"), lines);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0].product_id, -1);
  EXPECT_EQ(lines[0].quantity, 1.5);
  EXPECT_EQ(lines[1].name, "");

  // The list still holds two lines from the decode above, so null has to clear it, not leave it
  // alone.
  decode(Json(nullptr), lines);
  EXPECT_TRUE(lines.empty());
}

TEST(RecordsJson, RefusesValuesOfTheWrongKindAndSaysWhere) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The path in a message runs from the list index to the key. 9223372036854775808 is 2^63, one
  // more than a signed 64-bit integer holds, so it is refused for its range and not for its kind.
  const Case cases[] = {
      {R"([{"quantity":"2"}])", "[0]: quantity: expected a number, got string"},
      {R"([{"product_id":1.5}])", "[0]: product_id: expected an integer, got number"},
      {R"([{"product_id":true}])", "[0]: product_id: expected an integer, got boolean"},
      {R"({"quantity":1})", "expected a list, got object"},
      {R"(["milk"])", "[0]: expected an object, got string"},
      {R"([{"product_id":9223372036854775808}])", "[0]: product_id: integer out of range"},
  };
  for (const auto& c : cases) {
    std::vector<SaleItem> lines;
    try {
      // Only DecodeError is caught below; a parse error would escape and fail the test.
      decode(Json::parse(c.json), lines);
      ADD_FAILURE() << c.json << " decoded";
    } catch (const DecodeError& e) {
      // Both sides are C strings, so EXPECT_EQ would compare addresses instead of characters.
      EXPECT_STREQ(e.what(), c.message) << c.json;
    }
  }
}

// JSON has no spelling for infinity or NaN, so encoding throws, even when the bad number is nested
// in a record or follows a good one.
TEST(RecordsJson, NonFiniteNumbersHaveNoText) {
  EXPECT_THROW(to_json_text(Client{1, "x", std::numeric_limits<double>::infinity()}),
               NonFiniteNumber);
  EXPECT_THROW(to_json_text(std::vector<double>{1, std::nan("")}), NonFiniteNumber);
}

}  // namespace
}  // namespace tallyforge
