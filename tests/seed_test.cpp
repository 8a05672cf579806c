/*
 * Fills a store from CSV text and checks what lands in the tables and what goes to the error log.
 * The fixture captures stderr around the seeding, so the store tests judge a run by that log and
 * by SQL on the same store. Product ids in the expected values follow the order of the accepted
 * rows. The last test drives the CSV reader alone, without a store.
 */
#include "seed/seed.hpp"

#include <set>

#include "seed/csv_reader.hpp"
#include "support/app_fixture.hpp"

namespace tallyforge {
namespace {

class Seeding : public testing::AppTest {
 protected:
  std::string seed(std::string_view csv) {
    ::testing::internal::CaptureStderr();
    seed_database(app().store(), csv);
    return ::testing::internal::GetCapturedStderr();
  }
};

// The length and digit test comes first, so the sum below can index 12 digits and the check digit.
// For 4006381333931 the weights 1 and 3 in turn give 89, and 10 - 9 = 1 matches the last digit.
bool valid_ean13(const std::string& code) {
  if (code.size() != 13 || code.find_first_not_of("0123456789") != std::string::npos) return false;
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (code[i] - '0') * (i % 2 ? 3 : 1);
  // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
  return (10 - sum % 10) % 10 == code[12] - '0';
}

TEST_F(Seeding, BuiltInCatalogueFillsAnEmptyStoreOnce) {
  const std::string log = seed(builtin_catalogue());
  EXPECT_NE(log.find("Database successfully seeded with products from prodacts.csv\n"),
            std::string::npos);
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 129);
  EXPECT_EQ(number("SELECT COUNT(*) FROM quick_sell_items"), 14);
  // Sorted by product id, the positions run from 0 without gaps, so quick sell keeps the order of
  // the catalogue.
  EXPECT_EQ(text("SELECT group_concat(sort_order) FROM (SELECT sort_order FROM quick_sell_items "
                 "ORDER BY product_id)"),
            "0,1,2,3,4,5,6,7,8,9,10,11,12,13");
  EXPECT_EQ(number("SELECT COUNT(*) FROM products WHERE is_weighable = 1"), 11);
  EXPECT_EQ(number("SELECT COUNT(*) FROM products WHERE track_stock <> 0 OR stock_qty <> 0"), 0);
  EXPECT_EQ(number("SELECT MAX(n) FROM (SELECT COUNT(*) n FROM barcodes GROUP BY product_id)"), 3);
  EXPECT_EQ(
      number("SELECT COUNT(*) FROM products WHERE id NOT IN (SELECT product_id FROM barcodes)"), 0);
  // A product that costs 100 must sell for 108 to 200.
  EXPECT_EQ(number("SELECT COUNT(*) FROM products WHERE sell_price < cost_price * 1.08 OR "
                   "sell_price > cost_price * 2"),
            0);

  auto c = app().store().connect();
  auto codes = c->prepare("SELECT barcode FROM barcodes");
  while (codes.step()) EXPECT_TRUE(valid_ean13(codes.text(0))) << codes.text(0);

  // A store with products is left alone, silently.
  EXPECT_EQ(seed(builtin_catalogue()), "");
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 129);

  // Deleting everything brings the catalogue back with new ids.
  const auto catalog = app().GetCatalog();
  for (const auto& p : *catalog) app().DeleteProduct(p.id);
  seed(builtin_catalogue());
  // The first fill used the ids up to 129, and deleted ids are not given out again.
  EXPECT_EQ(number("SELECT MIN(id) FROM products"), 130);
}

TEST_F(Seeding, LinesFollowTheFieldRules) {
  // Five rows become products 1 to 5. The row with two fields, the one with an empty name and the
  // blank line are skipped and use up no id.
  const std::string csv =
      "barcode,product_name,cost_price,sell_price,in_quick_sell,is_weighable\r\n"
      "111-222-333,Three codes,10,20\r\n"
      "111,Repeats the first code,10,20,TRUE\r\n"
      "444--555-,  Dashes and a padded name ,\"12,5\",abc,True,yes\r\n"
      "666,Short\r\n"
      "777,,1,2\r\n"
      "\r\n"
      "888,\"Quoted \"\"name\"\", with comma\",5,9,0,1\r\n"
      "999,Two,5,9,2,TRUE";
  EXPECT_NE(seed(csv).find("successfully seeded"), std::string::npos);
  EXPECT_EQ(text("SELECT group_concat(name, '|') FROM products"),
            "Three codes|Repeats the first code|Dashes and a padded name|Quoted \"name\", with "
            "comma|Two");
  EXPECT_EQ(text("SELECT group_concat(barcode) FROM barcodes WHERE product_id = 1"), "111,222,333");
  // Code 111 already belongs to product 1, so the second product is kept but gets no barcode.
  EXPECT_EQ(number("SELECT COUNT(*) FROM barcodes WHERE product_id = 2"), 0);
  EXPECT_EQ(text("SELECT group_concat(barcode) FROM barcodes WHERE product_id = 3"), "444,555");
  // A price that is not a plain number, such as 12,5 or abc, becomes 0 and does not drop the row.
  EXPECT_EQ(text("SELECT cost_price || ' ' || sell_price FROM products WHERE id = 3"), "0.0 0.0");
  // Positions count only the quick sell products: TRUE and True are taken, 0 and 2 are not.
  EXPECT_EQ(text("SELECT group_concat(product_id || ':' || sort_order) FROM quick_sell_items"),
            "2:0,3:1");
  EXPECT_EQ(text("SELECT group_concat(id) FROM products WHERE is_weighable = 1"), "4,5");
}

TEST_F(Seeding, ABrokenLineRollsEverythingBack) {
  const std::string log = seed("barcode,name,cost,sell\r\n111,Fine,1,2\r\n222,Bro\"ken,1,2\r\n");
  EXPECT_NE(
      log.find(
          "Error reading CSV record: parse error on line 3, column 8: bare \" in non-quoted field"),
      std::string::npos)
      << log;
  // The row for 111 was good and came first, so an empty table shows that it was undone as well.
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 0);
  EXPECT_NE(seed("").find("Error reading CSV header:"), std::string::npos);
}

TEST(CsvReader, ReadsQuotedFieldsAcrossLinesAndRefusesStrayQuotes) {
  // Inside quotes a line break belongs to the field and CRLF is read as LF. Four quotes in a row
  // are a field holding one quote.
  CsvReader reader("a,\"b\r\nc\",\"\"\"\"\n\nlast");
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.next(fields));
  EXPECT_EQ(fields, (std::vector<std::string>{"a", "b\nc", "\""}));
  ASSERT_TRUE(reader.next(fields));
  EXPECT_EQ(fields, (std::vector<std::string>{"last"}));
  EXPECT_FALSE(reader.next(fields));

  // In turn: a quote never closed, text after a closing quote, and a quote within a plain field.
  for (const char* bad : {"\"open", "\"closed\"x,1", "a\"b"}) {
    CsvReader r(bad);
    EXPECT_THROW(r.next(fields), CsvError) << bad;
  }
}

}  // namespace
}  // namespace tallyforge
