// Products brought in from a shop's file: the cell rules on awkward real-world texts, and
// the import's counts, choices and all-or-nothing write.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string_view>

#include "app/catalogue/import_codes.hpp"
#include "import/cell_rules.hpp"
#include "seed/seed.hpp"
#include "support/app_fixture.hpp"

namespace tallyforge {
namespace {

TEST(ImportCells, AmountsAsShopsWriteThem) {
  // A missing value has two meanings, told apart by refused: a blank cell has no value and no
  // fault, while "12abc" has no value because it could not be read.
  struct Case {
    const char* text;
    std::optional<double> value;
    bool refused;
  };
  // A comma or a point is judged by its company. With both present the later one is the decimal
  // mark, so "1.234,56" and "1,234.56" are the same amount; a comma that repeats only groups, as
  // in "1,234,567"; the single comma of "12,5" is decimal. A currency may stand before or after
  // the number, but other letters refuse the cell, and so does a number beyond a double's range.
  const Case cases[] = {
      {"1234.56", 1234.56, false},
      {"1 234,56", 1234.56, false},
      {"1\xC2\xA0"
       "234,56",
       1234.56, false},  // no-break space, as French Excel groups
      {"1\xE2\x80\xAF"
       "234",
       1234, false},  // narrow no-break space
      {"1.234,56", 1234.56, false},
      {"1,234.56", 1234.56, false},
      {"1,234,567", 1234567, false},
      {"12,5", 12.5, false},
      {"1 234 DA", 1234, false},
      {"DA 80", 80, false},
      {"80 \xD8\xAF\xD8\xAC", 80, false},  // 80 دج
      {"-5", -5, false},
      {"  ", std::nullopt, false},
      {"", std::nullopt, false},
      {"12abc", std::nullopt, true},
      {"=SUM(A1:A3)", std::nullopt, true},
      {"1e400", std::nullopt, true},
      {".", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = import::read_amount(c.text);
    EXPECT_EQ(read.value, c.value);
    EXPECT_EQ(read.refused(), c.refused);
  }
}

// "code: text", or "" when the cell was read.
std::string fault_of(const std::optional<import::Fault>& fault) {
  return fault ? fault->code + ": " + fault->text : "";
}

TEST(ImportCells, BarcodesBecomeWhatTheTillTakes) {
  struct Case {
    const char* text;
    const char* code;  // empty when none
    const char* fault;
  };
  // Twelve digits gain a zero in front to make thirteen, so a product has one stored form however
  // its code was written. The check digit decides for 8 digits: 9638507 weighs 27 + 6 + 9 + 8 + 15
  // + 0 + 21 = 86, which calls for 4, so 96385075 is refused. It does not decide for 13:
  // 6130000000002 is accepted although its first twelve digits call for 8.
  const Case cases[] = {
      {"6130000000002", "6130000000002", ""},
      {" 613 0000 000002 ", "6130000000002", ""},
      {"6130000000002.0", "6130000000002", ""},  // a spreadsheet's number
      {"036000291452", "0036000291452", ""},     // UPC-A
      {"96385074", "96385074", ""},              // EAN-8, right check digit
      {"96385075", "", "barcode_check: barcode '96385075' has 8 digits but a wrong check digit"},
      {"12345", "", "barcode_length: a barcode has 8, 12 or 13 digits; '12345' has 5"},
      {"6.13E+12", "", "barcode_not_digits: barcode '6.13E+12' is not all digits"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = import::read_barcode(c.text);
    // A blank cell and a refused one both compare as ""; the fault checked next tells them apart.
    EXPECT_EQ(read.value.value_or(""), c.code);
    EXPECT_EQ(fault_of(read.fault), c.fault);
  }
}

// A workbook's number has lost the zeros a code began with; the text a shop typed has not.
TEST(ImportCells, ANumberCellTakesBackTheZerosItsCodeLost) {
  struct Case {
    const char* text;
    bool number;
    const char* code;  // empty when none
    bool restored;
  };
  // Zeros are put back only where the check digit then agrees. 1234565 becomes 01234565, whose
  // first seven digits weigh 0 + 1 + 6 + 3 + 12 + 5 + 18 = 45 and call for the final 5.
  // 36000291453 differs from a good code in its last digit alone and is refused, since padding it
  // would invent a code.
  const Case cases[] = {
      {"36000291452", true, "0036000291452", true},  // UPC-A 036000291452
      {"36000291452.0", true, "0036000291452", true},
      {"12345678905", true, "0012345678905", true},  // EAN-13 0012345678905, two zeros
      {"6130000002", true, "0006130000002", true},
      {"123456784", true, "0000123456784", true},
      {"1234565", true, "01234565", true},  // EAN-8 01234565
      {"123457", true, "00123457", true},
      {"36000291452", false, "", false},  // typed: a digit is missing
      {"36000291453", true, "", false},   // wrong check digit
      {"12345", true, "", false},         // too short to be a code's
      {"0", true, "", false},
      {"96385074", true, "96385074", false},  // whole already
      {"6130000000002", true, "6130000000002", false},
      {"6.13E+12", true, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.number ? " (number)" : " (text)"));
    const auto [read, restored] = import::read_code_cell(c.text, c.number);
    EXPECT_EQ(read.value.value_or(""), c.code);
    // No case here is a blank cell, so having no code and being refused must go together.
    EXPECT_EQ(read.refused(), *c.code == '\0');
    EXPECT_EQ(restored, c.restored);
  }
  // Refused, the cell says what it held, as a text cell would.
  EXPECT_EQ(fault_of(import::read_code_cell("36000291453", true).code.fault),
            "barcode_length: a barcode has 8, 12 or 13 digits; '36000291453' has 11");
}

TEST(ImportCells, NamesCompareWithoutCaseAndExtraSpaces) {
  struct Case {
    const char* name;
    const char* key;
  };
  // The key drops spaces at both ends and turns each inner run, tabs and no-break spaces included,
  // into one space. Lower case reaches accented Latin letters too, and a text that is not UTF-8
  // must come through without being damaged or refused.
  const Case cases[] = {
      {"  Sucre   en\tpoudre 1 KG ", "sucre en poudre 1 kg"},
      {"CAFÉ MOULU Œuf ÇA Ÿ", "café moulu œuf ça ÿ"},
      {"ĀĹŁŽ", "āĺłž"},
      {"Thé", "thé"},  // the accent stays
      {"\xC2\xA0\xD8\xAD\xD9\x84\xD9\x8A\xD8\xA8\xE2\x80\xAF \xD9\x83\xD8\xA7\xD9\x85\xD9\x84",
       "\xD8\xAD\xD9\x84\xD9\x8A\xD8\xA8 \xD9\x83\xD8\xA7\xD9\x85\xD9\x84"},  // حليب كامل
      {"\xC9T\xC9", "\xC9t\xC9"},  // Latin-1 bytes, no UTF-8: kept as they are
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(import::name_key(c.name), c.key);
  }
  // The accent is part of the key: folding it away would let a row for one product update another.
  EXPECT_NE(import::name_key("Thé"), import::name_key("The"));
}

TEST(ImportCells, FlagsInThreeLanguages) {
  // The escaped bytes are the Arabic words for yes, and in the next list for no. The value is
  // optional and an empty one equals neither true nor false, so these checks also prove that the
  // word was understood.
  for (const char* yes : {"1", "yes", "Oui", "TRUE", "x", "\xD9\x86\xD8\xB9\xD9\x85"}) {
    EXPECT_EQ(import::read_flag(yes).value, true) << yes;
  }
  for (const char* no : {"0", "no", "NON", "false", "\xD9\x84\xD8\xA7"}) {
    EXPECT_EQ(import::read_flag(no).value, false) << no;
  }
  // A blank flag is no answer rather than a no, which lets a caller tell an empty cell from a
  // refusal to set it.
  EXPECT_FALSE(import::read_flag(" ").value.has_value());
  EXPECT_TRUE(import::read_flag("maybe").refused());
}

class Import : public testing::AppTest {
 protected:
  // Sends one ImportProducts call through the bridge and rebuilds the result from the JSON reply,
  // so the tests also cover the reply's field names. rows and existing are pasted in unescaped:
  // rows must already be a JSON array and existing a plain word. Calls expected to fail as a whole
  // go through call() instead, because an error text is not JSON and the parse below would throw.
  ImportResult run(const std::string& rows, const std::string& existing = "skip",
                   bool dry_run = false, bool remove_builtin = false) {
    const std::string options = R"({"dry_run":)" + std::string(dry_run ? "true" : "false") +
                                R"(,"existing":")" + existing + R"(","remove_builtin":)" +
                                (remove_builtin ? "true" : "false") + "}";
    const CallResult r = bridge().call("ImportProducts", "[" + rows + "," + options + "]");
    EXPECT_TRUE(r.ok) << r.text;
    ImportResult result;
    // The value is const, and looking up a missing key in a const object is not allowed, so the
    // reply must carry every field read here, even when its list is empty.
    const Json j = Json::parse(r.text);
    result.created = j["created"];
    result.updated = j["updated"];
    result.unchanged = j["unchanged"];
    result.written = j["written"].get<std::vector<std::int64_t>>();
    for (const auto& refused : j["refused"]) {
      result.refused.push_back(
          {refused["row"], refused["reason"], refused["code"], params_of(refused["params"])});
    }
    for (const auto& note : j["notes"]) {
      result.notes.push_back({note["row"], note["note"], note["code"], params_of(note["params"])});
    }
    result.removed = j["removed"].get<std::vector<std::int64_t>>();
    return result;
  }
  // Keeps the values in the order of the reply. The texts built by coded() and names_of() depend
  // on it: name_shared is expected with its name before its count, which sorting would reverse.
  static RefusalParams params_of(const Json& object) {
    RefusalParams params;
    for (const auto& [name, value] : object.items()) params.emplace_back(name, value);
    return params;
  }
  std::string notes(const ImportResult& r) {
    std::string out;
    for (const auto& note : r.notes) out += std::to_string(note.row) + ": " + note.note + "\n";
    return out;
  }
  std::string refusals(const ImportResult& r) {
    std::string out;
    for (const auto& refused : r.refused) {
      out += std::to_string(refused.row) + ": " + refused.reason + "\n";
    }
    return out;
  }
};

// A supplier's file with its usual faults: every good row lands, every bad one is named
// with its row and reason, a blank row is passed over.
constexpr const char* kSupplierFile = R"([
  {"barcode":"6130000000002","name":" Huile \"Elio\" 1L, bouteille ","cost_price":"1 234,50","sell_price":"1 300 DA","stock_qty":"12"},
  {"barcode":"036000291452","name":"Lait UHT","cost_price":"80","sell_price":"95,5","is_weighable":"non"},
  {"barcode":"","name":"Lentilles vrac","cost_price":"180","sell_price":"220","is_weighable":"oui"},
  {"barcode":" ","name":" ","cost_price":"","sell_price":""},
  {"barcode":"96385074","name":"Chewing-gum","sell_price":"10"},
  {"barcode":"12345","name":"Too short","sell_price":"10"},
  {"barcode":"6130000000002","name":"Again","sell_price":"10"},
  {"barcode":"6130000000019","name":"","sell_price":"10"},
  {"barcode":"6130000000026","name":"Negative","sell_price":"-3"},
  {"barcode":"6130000000033","name":"Formula","sell_price":"=B2*2"},
  {"barcode":"6130000000040","name":"Odd flag","sell_price":"5","is_weighable":"kg?"}
])";

TEST_F(Import, ADryRunCountsAndWritesNothingThenTheImportWritesTheSame) {
  // The dry run has to come first: once the rows are written their barcodes are in the store, and
  // the same file would no longer create anything.
  const ImportResult dry = run(kSupplierFile, "skip", true);
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 0);
  const ImportResult done = run(kSupplierFile);
  for (const ImportResult* r : {&dry, &done}) {
    // Of the eleven rows 1, 2, 3 and 5 are created and six are refused. Row 4 is blank and appears
    // in no count, yet keeps its number, so the faults after it still point at the right line of
    // the shop's file.
    EXPECT_EQ(r->created, 4);
    EXPECT_EQ(r->updated + r->unchanged, 0);
    EXPECT_EQ(refusals(*r),
              "6: a barcode has 8, 12 or 13 digits; '12345' has 5\n"
              "7: barcode 6130000000002 repeats row 1\n"
              "8: a name is required\n"
              "9: sell price cannot be negative\n"
              "10: sell price: '=B2*2' is not an amount\n"
              "11: weighable: 'kg?' is neither yes nor no\n");
  }
  // The written products, for the page to reload: none before the write.
  EXPECT_TRUE(dry.written.empty());
  // The store was empty before, so fetching the written ids must give the very same JSON as the
  // whole catalogue.
  EXPECT_EQ(call("GetProducts", Json::array({done.written}).dump()),
            to_json_text(*app().GetCatalog()));
  const auto oil = app().GetProductByBarcode("6130000000002");
  EXPECT_EQ(oil.name, "Huile \"Elio\" 1L, bouteille");
  EXPECT_EQ(oil.cost_price, 1234.5);
  EXPECT_EQ(oil.sell_price, 1300);
  // A stock cell switches stock tracking on for a new product; the milk row below has none and
  // stays untracked.
  EXPECT_TRUE(oil.track_stock);
  EXPECT_EQ(oil.stock_qty, 12);
  // The file gave twelve digits; the product is stored and found under thirteen.
  const auto milk = app().GetProductByBarcode("0036000291452");
  EXPECT_EQ(milk.sell_price, 95.5);
  EXPECT_FALSE(milk.track_stock);
  EXPECT_EQ(app().GetProductByBarcode("96385074").name, "Chewing-gum");
  // The row without a code got an in-store one, as the editor makes them.
  const std::string code = text(
      "SELECT barcode FROM barcodes JOIN products p ON p.id = product_id "
      "WHERE p.name = 'Lentilles vrac'");
  // Thirteen digits starting with 20: the row names no code, so the one it got is read back from
  // the database by the product's name.
  EXPECT_EQ(code.size(), 13U);
  EXPECT_TRUE(code.starts_with("20"));
  // With its check digit, or no scanner reads its label.
  EXPECT_EQ(code.back(), import::check_digit(code.substr(0, 12)));
  EXPECT_TRUE(app().GetProductByBarcode(code).is_weighable);
}

TEST_F(Import, ABarcodeTheStoreHasFollowsTheChoiceMadeForTheFile) {
  Product kept = product("Milk", {"6130000000002"}, 60, 80);
  kept.track_stock = true;
  kept.stock_qty = 5;
  app().SaveProduct(kept);
  const std::string rows =
      R"([{"barcode":"6130000000002","name":"Milk 1L","cost_price":"62","sell_price":"85","stock_qty":"24"}])";
  // No stock or cost cell: what a row leaves out is left as it is in the store, so after the first
  // update this row has nothing to change.
  const std::string same = R"([{"barcode":"6130000000002","name":"Milk 1L","sell_price":"85"}])";
  struct Case {
    const char* existing;
    const std::string& rows;
    std::int64_t updated;
    const char* name;
    double sell;
    double stock;
  };
  // The cases share one store and must run in this order. Skip leaves the stock at 5, add_stock
  // makes it 5 + 24 = 29 and touches neither name nor price, and update then changes name and
  // price but leaves the stock at 29, neither adding 24 again nor setting it to 24.
  const Case cases[] = {
      {"skip", rows, 0, "Milk", 80, 5},
      {"add_stock", rows, 1, "Milk", 80, 29},
      {"update", rows, 1, "Milk 1L", 85, 29},
      {"update", same, 0, "Milk 1L", 85, 29},  // nothing new: unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.existing);
    const ImportResult r = run(c.rows, c.existing);
    EXPECT_EQ(r.created, 0);
    EXPECT_EQ(r.updated, c.updated);
    // The file has a single row, so it is either updated or unchanged; a skipped row counts as
    // unchanged.
    EXPECT_EQ(r.unchanged, 1 - c.updated);
    // This is a count and a value: c.updated copies of id 1, so an empty list when nothing was
    // updated and {1} when the product was.
    EXPECT_EQ(r.written, std::vector<std::int64_t>(c.updated, 1));
    const auto stored = app().GetProductByBarcode("6130000000002");
    EXPECT_EQ(stored.name, c.name);
    EXPECT_EQ(stored.sell_price, c.sell);
    EXPECT_EQ(stored.stock_qty, c.stock);
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 1);
}

using Packs = std::vector<std::pair<std::string, std::int64_t>>;

Packs packs_of(const Product& p) {
  Packs packs;
  // A product without a pack list reads as one with no packs. The temporary list lives until the
  // loop ends.
  for (const auto& pack : p.packs.value_or(std::vector<Pack>{})) {
    packs.emplace_back(pack.barcode, pack.quantity);
  }
  return packs;
}

// Rows named after their barcode, each {barcode, pack barcode, pack quantity}.
std::string pack_rows(const std::vector<std::array<const char*, 3>>& rows) {
  Json out = Json::array();
  for (const auto& [barcode, pack_barcode, pack_quantity] : rows) {
    out.push_back({{"barcode", barcode},
                   {"name", barcode},
                   {"pack_barcode", pack_barcode},
                   {"pack_quantity", pack_quantity}});
  }
  return out.dump();
}

TEST_F(Import, PacksComeFromTwoCellsAndARowWithAFaultyOneIsRefusedWhole) {
  // Juice holds both kinds of code a row may collide with: 6130000000040 as its unit barcode and
  // 6130000000057 as a pack.
  Product juice = product("Juice", {"6130000000040"});
  juice.packs = {{"6130000000057", 6}};
  app().SaveProduct(juice);
  struct Case {
    std::vector<std::array<const char*, 3>> rows;
    const char* refused;
    Packs packs;  // of the first row's product; only a first row is ever accepted here
  };
  // The cases share one store, so an accepted row uses up its codes and later cases need fresh
  // ones. 6130000000149 can return from case to case because every row starting with it is
  // refused, which leaves nothing of it behind.
  const Case cases[] = {
      {{{"6130000000101", "6130000000118", "24"}}, "", {{"6130000000118", 24}}},
      // Matched by place, codes read as barcodes are, a spreadsheet's whole number, a
      // trailing bar in both cells.
      {{{"6130000000125", " 036000291452 | 6130000000132 |", "6 | 24.0 |"}},
       "",
       {{"0036000291452", 6}, {"6130000000132", 24}}},
      {{{"6130000000149", "12AB", "6"}}, "1: pack: barcode '12AB' is not all digits\n", {}},
      {{{"6130000000149", "12345", "6"}},
       "1: pack: a barcode has 8, 12 or 13 digits; '12345' has 5\n",
       {}},
      {{{"6130000000149", "6130000000156", " "}}, "1: pack 6130000000156 has no quantity\n", {}},
      {{{"6130000000149", "6130000000156 | 6130000000163", "6 |"}},
       "1: pack 6130000000163 has no quantity\n",
       {}},
      {{{"6130000000149", "", "6"}}, "1: pack quantity '6' has no barcode\n", {}},
      {{{"6130000000149", "6130000000156 | 6130000000163", "6"}},
       "1: pack barcodes and quantities differ in number: 2 and 1\n",
       {}},
      {{{"6130000000149", "6130000000156", "2.5"}},
       "1: pack 6130000000156: '2.5' is not a whole number from 2 to 9999\n",
       {}},
      {{{"6130000000149", "6130000000156", "1"}},
       "1: pack 6130000000156: '1' is not a whole number from 2 to 9999\n",
       {}},
      {{{"6130000000149", "6130000000156", "10000"}},
       "1: pack 6130000000156: '10000' is not a whole number from 2 to 9999\n",
       {}},
      {{{"6130000000149", "6130000000156", "six"}},
       "1: pack 6130000000156: 'six' is not a whole number from 2 to 9999\n",
       {}},
      {{{"6130000000149", "6130000000149", "6"}},
       "1: pack 6130000000149 is a unit barcode of this product\n",
       {}},
      // Another product's unit code, then its pack.
      {{{"6130000000149", "6130000000040", "6"}},
       "1: pack 6130000000040 belongs to another product\n",
       {}},
      {{{"6130000000149", "6130000000057", "12"}},
       "1: pack 6130000000057 belongs to another product\n",
       {}},
      // A code given twice in a row, or by an earlier row as a pack's or as a barcode.
      {{{"6130000000149", "6130000000156 | 6130000000156", "6 | 12"}},
       "1: pack 6130000000156 repeats row 1\n",
       {}},
      {{{"6130000000170", "6130000000187", "6"}, {"6130000000194", "6130000000187", "12"}},
       "2: pack 6130000000187 repeats row 1\n",
       {{"6130000000187", 6}}},
      {{{"6130000000200", "6130000000217", "6"},
        {"6130000000224", "6130000000200", "12"},
        {"6130000000217", "", ""}},
       "2: pack 6130000000200 repeats row 1\n3: barcode 6130000000217 repeats row 1\n",
       {{"6130000000217", 6}}},
  };
  for (const auto& c : cases) {
    const std::string rows = pack_rows(c.rows);
    SCOPED_TRACE(rows);
    // Unit and pack barcodes are counted in the same table: an accepted row with two packs must
    // add 1 + 2 = 3 codes, and a refused one none, not even its good unit barcode.
    const double codes_before = number("SELECT COUNT(*) FROM barcodes");
    // Run before the write, while the codes are still free, and expected to give the same refusals
    // and count.
    const ImportResult dry = run(rows, "update", true);
    const ImportResult done = run(rows, "update");
    EXPECT_EQ(refusals(dry), c.refused);
    EXPECT_EQ(refusals(done), c.refused);
    EXPECT_EQ(dry.created, done.created);
    // Refusals are listed by row, so the first row was accepted exactly when the text does not
    // begin with its number; an empty text counts as accepted.
    const bool first_accepted = !std::string_view(c.refused).starts_with("1:");
    EXPECT_EQ(number("SELECT COUNT(*) FROM barcodes") - codes_before,
              first_accepted ? 1 + static_cast<double>(c.packs.size()) : 0);
    if (first_accepted) {
      EXPECT_EQ(packs_of(app().GetProductByBarcode(c.rows[0][0])), c.packs);
    }
  }
  // Neither attempt to take one of Juice's codes may have moved or changed its pack.
  EXPECT_EQ(packs_of(app().GetProductByBarcode("6130000000040")), (Packs{{"6130000000057", 6}}));
}

TEST_F(Import, AnUpdateAddsAndChangesPacksAndKeepsTheOthers) {
  Product water = product("Water", {"6130000000002", "6130000000033"});
  water.track_stock = true;
  water.packs = {{"6130000000019", 6}, {"6130000000026", 24}};
  app().SaveProduct(water);
  // The six becomes a twelve and a tray of 20 comes in; the case of 24 stays.
  const std::string rows =
      R"([{"barcode":"6130000000002","pack_barcode":"6130000000019 | 6130000000064",)"
      R"("pack_quantity":"12 | 20","stock_qty":"5"}])";
  // Listed by rising barcode, the order in which the stored packs are compared.
  const Packs changed{{"6130000000019", 12}, {"6130000000026", 24}, {"6130000000064", 20}};
  struct Case {
    const char* existing;
    std::int64_t updated;
    Packs packs;
    double stock;
  };
  // Run in order on one product. Only add_stock moves the stock, from 0 to 5; the updates carry
  // the same stock cell and leave it at 5. The second update finds every pack already as asked and
  // must count as unchanged, or importing a file twice would report changes that are not there.
  const Case cases[] = {
      {"skip", 0, {{"6130000000019", 6}, {"6130000000026", 24}}, 0},
      // Stock only: the packs stay as they were.
      {"add_stock", 1, {{"6130000000019", 6}, {"6130000000026", 24}}, 5},
      {"update", 1, changed, 5},
      {"update", 0, changed, 5},  // the packs are so already: unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.existing);
    // The dry run must foresee the same count, so it is asked before the real run changes the
    // product.
    EXPECT_EQ(run(rows, c.existing, true).updated, c.updated);
    const ImportResult r = run(rows, c.existing);
    EXPECT_EQ(r.updated, c.updated);
    EXPECT_EQ(r.unchanged, 1 - c.updated);
    const Product stored = app().GetProductByBarcode("6130000000002");
    EXPECT_EQ(packs_of(stored), c.packs);
    EXPECT_EQ(stored.stock_qty, c.stock);
  }
  // A unit code of the product cannot become one of its packs.
  const ImportResult unit =
      run(R"([{"barcode":"6130000000002","pack_barcode":"6130000000033","pack_quantity":"6"}])",
          "update");
  EXPECT_EQ(refusals(unit), "1: pack 6130000000033 is a unit barcode of this product\n");
  // The refusal covers the whole row, so the packs are still those the updates left.
  EXPECT_EQ(packs_of(app().GetProductByBarcode("6130000000002")), changed);
}

TEST_F(Import, AWorkbooksNumberCodeGetsItsZerosBackAndTheRowSaysSo) {
  // Rows 1 and 2 hold the same digits; only the first is marked as a number cell, so only it gets
  // its zeros back. Row 3 does the same for a pack's code. The code of row 4 could be restored
  // too, but its price is unreadable and the row is refused.
  const std::string rows = R"([
    {"barcode":"36000291452","barcode_was_number":true,"name":"Lait","sell_price":"95"},
    {"barcode":"36000291452","name":"Typed short"},
    {"barcode":"6130000000019","name":"Eau","pack_barcode":"12345678905",
     "pack_barcode_was_number":true,"pack_quantity":"6"},
    {"barcode":"1234565","barcode_was_number":true,"name":"Gum","sell_price":"abc"},
    {"barcode":"36000291453","barcode_was_number":true,"name":"Wrong check"}
  ])";
  const ImportResult dry = run(rows, "skip", true);
  const ImportResult done = run(rows);
  for (const ImportResult* r : {&dry, &done}) {
    EXPECT_EQ(r->created, 2);
    EXPECT_EQ(notes(*r),
              "1: leading zero restored: 0036000291452\n"
              "3: leading zero restored: 0012345678905\n");
    // A refused row has no note, whatever its code.
    EXPECT_EQ(refusals(*r),
              "2: a barcode has 8, 12 or 13 digits; '36000291452' has 11\n"
              "4: sell price: 'abc' is not an amount\n"
              "5: a barcode has 8, 12 or 13 digits; '36000291453' has 11\n");
  }
  EXPECT_EQ(app().GetProductByBarcode("0036000291452").name, "Lait");
  // A pack's barcode finds the product it belongs to, here Eau, and it is stored with the zeros
  // restored.
  EXPECT_EQ(packs_of(app().GetProductByBarcode("0012345678905")), (Packs{{"0012345678905", 6}}));
}

TEST_F(Import, ARowWithoutACodeIsTheProductOfItsName) {
  const std::string first =
      R"([{"name":"Lentilles vrac","sell_price":"220"},)"
      R"({"name":"\u062d\u0644\u064a\u0628","sell_price":"100","stock_qty":"5"}])";
  EXPECT_EQ(run(first).created, 2);
  // Each of the two products got a code of its own at creation. Counting here shows below that
  // finding a product by name does not give it another.
  const double codes = number("SELECT COUNT(*) FROM barcodes");
  struct Case {
    const char* existing;
    const char* rows;
    std::int64_t created, updated, unchanged;
  };
  // The second row matches although its case and spacing differ, and changes the price to 230,
  // which the third leaves alone because it is skipped. The last row finds the Arabic name despite
  // a trailing space and adds 3 to the stock of 5.
  const Case cases[] = {
      // The same file again: nothing new.
      {"update", R"([{"name":"Lentilles vrac","sell_price":"220"}])", 0, 0, 1},
      {"update", R"([{"name":"  LENTILLES \u00a0 Vrac ","sell_price":"230"}])", 0, 1, 0},
      {"skip", R"([{"name":"lentilles vrac","sell_price":"1"}])", 0, 0, 1},
      {"add_stock", R"([{"name":"\u062d\u0644\u064a\u0628 ","stock_qty":"3"}])", 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    // The dry run has to find products by name just as the write does, or its count would mislead
    // the shop.
    EXPECT_EQ(run(c.rows, c.existing, true).updated, c.updated);
    const ImportResult r = run(c.rows, c.existing);
    EXPECT_EQ(r.created, c.created);
    EXPECT_EQ(r.updated, c.updated);
    EXPECT_EQ(r.unchanged, c.unchanged);
    EXPECT_EQ(refusals(r), "");
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM barcodes"), codes);
  // The file's spelling is the name now, as for a row found by its code.
  EXPECT_EQ(text("SELECT name || ' ' || sell_price FROM products WHERE id = 1"),
            "LENTILLES \u00a0 Vrac 230.0");
  EXPECT_EQ(number("SELECT stock_qty FROM products WHERE id = 2"), 8);
}

TEST_F(Import, ANameThatCannotSayWhichProductIsRefused) {
  // These two names have the same key, so a row that says only "pain" cannot choose between them.
  app().SaveProduct(product("Pain", {"6130000000002"}));
  app().SaveProduct(product("PAIN", {"6130000000019"}));
  app().SaveProduct(product("Sel", {"6130000000026"}));
  // Row 3 repeats a name that row 2 is only about to create, so names are compared within the file
  // as well as with the store. Row 4 finds Sel by its barcode and renames it; row 5 asks for the
  // same product by its stored name and is refused, since one product takes one row.
  const std::string rows = R"([
    {"name":"pain","sell_price":"10"},
    {"name":"Riz","sell_price":"10"},
    {"name":" riz ","sell_price":"12"},
    {"barcode":"6130000000026","name":"Sel fin"},
    {"name":"Sel","sell_price":"30"},
    {"name":"Rîz","sell_price":"10"}
  ])";
  // Dry run first: after the write Riz is in the store, and rows 2 and 6 would be updates instead
  // of creations.
  for (const bool dry_run : {true, false}) {
    const ImportResult r = run(rows, "update", dry_run);
    EXPECT_EQ(refusals(r),
              "1: name 'pain' is shared by 2 products\n"
              "3: name 'riz' repeats row 2\n"
              "5: name 'Sel' repeats row 4\n");
    EXPECT_EQ(r.created, 2);  // Riz, and Rîz: an accent makes another name
    EXPECT_EQ(r.updated, 1);
  }
  // The three products saved at the start plus the two created; the renamed one is still the same
  // product.
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 5);
}

// The built-in catalogue, then a shop's week: sales, a return, a damage, a renamed
// product. Only what is still the sample's goes, with the import's writes.
TEST_F(Import, TheBuiltInProductsNeverSoldGoWithTheImportWhenAsked) {
  ::testing::internal::CaptureStderr();
  seed_database(app().store(), builtin_catalogue());
  ::testing::internal::GetCapturedStderr();
  // The seeding starts from an empty store, so entry i of this list has id i + 1; the ids and
  // indexes below rely on it.
  const std::vector<SeedProduct> builtin = builtin_products();
  ASSERT_EQ(number("SELECT COUNT(*) FROM products"), static_cast<double>(builtin.size()));
  // Products 1, 2 and 3 are kept by a sale, a return and a damage, and 4 by its new name, written
  // straight to the table.
  app().ProcessSale({SaleItem{1, builtin[0].name, 1, 60, 80}}, 0);
  app().ProcessReturn(2, 1, "");
  app().RecordDamage(3, 1, "");
  sql("UPDATE products SET name = 'Notre vinaigre' WHERE id = 4");
  // Found by a code, by a name (skipped, yet named by the file), and a new product.
  const std::string rows =
      Json::array({{{"barcode", builtin[4].codes.front()}, {"sell_price", "99"}},
                   {{"name", builtin[5].name}},
                   {{"barcode", "6130000000002"}, {"name", "Ours"}, {"sell_price", "10"}}})
          .dump();
  // The ids expected to go. 1 to 4 are kept by the shop's week, and 5 and 6 (entries 4 and 5)
  // because the file names them, so the list runs from 7 to the end.
  std::vector<std::int64_t> sample;
  for (std::int64_t id = 7; id <= static_cast<std::int64_t>(builtin.size()); ++id) {
    sample.push_back(id);
  }

  EXPECT_TRUE(run(rows, "update", true).removed.empty());  // not asked
  // The dry run lists what would be removed, and the count after it shows that nothing was.
  const ImportResult dry = run(rows, "update", true, true);
  EXPECT_EQ(dry.removed, sample);
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), static_cast<double>(builtin.size()));

  // One transaction: a delete that fails leaves the import unwritten too.
  sql("CREATE TRIGGER keep_one BEFORE DELETE ON products WHEN OLD.id = 100 "
      "BEGIN SELECT RAISE(ABORT, 'kept'); END");
  EXPECT_EQ(call("ImportProducts", "[" + rows + R"(,{"existing":"update","remove_builtin":true}])"),
            "error: kept");
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), static_cast<double>(builtin.size()));
  sql("DROP TRIGGER keep_one");

  // The trigger is gone and the failed call left nothing behind, so the same rows now give what
  // the dry run promised.
  const ImportResult done = run(rows, "update", false, true);
  EXPECT_EQ(done.removed, sample);
  EXPECT_EQ(done.created, 1);
  // Only product 5 counts, for its new price; product 6 is named by the file without any other
  // cell, so it is kept but not changed.
  EXPECT_EQ(done.updated, 1);
  // The new product takes the number after the last built-in one, not an id freed by the deletes.
  // The inner query sorts first, because group_concat alone promises no order.
  EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM products ORDER BY id)"),
            "1,2,3,4,5,6," + std::to_string(builtin.size() + 1));
  // Nothing may still point at a removed product: a barcode left behind would keep its code taken,
  // and a quick-sell entry would lead nowhere.
  EXPECT_EQ(number("SELECT COUNT(*) FROM barcodes WHERE product_id NOT IN "
                   "(SELECT id FROM products)"),
            0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM quick_sell_items WHERE product_id NOT IN "
                   "(SELECT id FROM products)"),
            0);
  // The line of the one sale survives, since the product it names was kept.
  EXPECT_EQ(number("SELECT COUNT(*) FROM sale_items"), 1);
  EXPECT_TRUE(run(rows, "update", true, true).removed.empty());  // none left
}

// "613", the number on nine digits and the check digit: a code of the test's own.
std::string ean(int n) {
  // n must be from 0 to 999999999; a longer number would make the count of zeros wrap round. For
  // 10 the body is 613000000010, which weighs 6 + 3 + 3 + 1 = 13 and calls for 7, giving
  // 6130000000107.
  std::string body = std::to_string(n);
  body = "613" + std::string(9 - body.size(), '0') + body;
  return body + import::check_digit(body);
}

// "row code name=value …", a line each.
template <typename Said>
std::string coded(const std::vector<Said>& said) {
  // Serves refusals and notes alike, as both carry a row, a code and values; the values are
  // written in the order they came.
  std::string out;
  for (const Said& one : said) {
    out += std::to_string(one.row) + " " + one.code;
    for (const auto& [name, value] : one.params) out += " " + name + "=" + value;
    out += "\n";
  }
  return out;
}

// The values' names as import_codes.hpp lists them.
std::string names_of(const RefusalParams& params) {
  std::string names;
  for (const auto& [name, value] : params) names += (names.empty() ? "" : " ") + name;
  return names;
}

// Each code that `said` sends, with its values' names, is the list's, and the list's
// codes are all sent.
template <typename Said, std::size_t N>
void expect_listed(const std::vector<Said>& said, const std::array<RowCode, N>& list) {
  std::map<std::string, std::string> sent;
  // Keyed by code, so a code sent by several rows is compared once, with the value names of the
  // last of them.
  for (const Said& one : said) sent[one.code] = names_of(one.params);
  std::map<std::string, std::string> listed;
  for (const RowCode& code : list) listed.emplace(code.code, code.params);
  EXPECT_EQ(sent, listed);
}

// Every refusal and note says what it says as a code and its values, for the page to put
// in its own words: each code listed comes from a row of this file with the values listed
// for it, and no row sends a code the lists lack.
TEST_F(Import, EachRefusalAndNoteCarriesItsCodeAndValues) {
  // The store the rows collide with: two products whose names have the same key, for name_shared,
  // and one whose pack code is already taken, for pack_taken.
  app().SaveProduct(product("Pain", {ean(1)}));
  app().SaveProduct(product("PAIN", {ean(2)}));
  Product held = product("Held", {ean(3)});
  held.packs = {{ean(4), 6}};
  app().SaveProduct(held);
  const auto pack = [](int barcode, const std::string& codes, const char* quantities) {
    return Json{{"barcode", ean(barcode)},
                {"name", "p"},
                {"pack_barcode", codes},
                {"pack_quantity", quantities}};
  };
  // Each row is made to fail for one reason of its own, except 4, 13, 24 and 26, which are
  // accepted. Rows 5, 14 and 25 need the accepted row before them, since they repeat its barcode,
  // name or pack, so the order matters. A code added to the lists needs a row here.
  const Json rows = Json::array({
      {{"barcode", "12AB"}, {"name", "x"}},
      {{"barcode", "96385075"}, {"name", "x"}},
      {{"barcode", "12345"}, {"name", "x"}},
      {{"barcode", ean(10)}, {"name", "First"}},
      {{"barcode", ean(10)}, {"name", "Again"}},
      {{"name", "x"}, {"cost_price", "abc"}},
      {{"name", "x"}, {"sell_price", "-1"}},
      {{"name", "x"}, {"stock_qty", "9999999999999999"}},
      {{"name", "x"}, {"is_weighable", "maybe"}},
      {{"barcode", ean(11)}},
      {{"name", std::string(201, 'x')}},
      {{"name", "pain"}},
      {{"name", "Riz \"rond\""}},
      {{"name", " riz \"ROND\"\t"}},
      pack(20, ean(21) + " | " + ean(22), "6"),
      pack(23, "", "6"),
      pack(24, ean(25), ""),
      pack(26, ean(25), "2.5"),
      pack(27, "12AB", "6"),
      pack(28, "96385075", "6"),
      pack(29, "12345", "6"),
      pack(30, ean(30), "6"),
      pack(31, ean(4), "6"),
      pack(32, ean(33), "6"),
      pack(34, ean(33), "12"),
      {{"barcode", "36000291452"}, {"barcode_was_number", true}, {"name", "Lait"}},
  });
  // Rows are numbered from 1. A fault in a pack's barcode has the unit barcode's code with pack_
  // in front and the same values, as rows 1 to 3 and 19 to 21 show.
  const std::string refused =
      "1 barcode_not_digits text=12AB\n"
      "2 barcode_check code=96385075\n"
      "3 barcode_length code=12345 count=5\n"
      "5 barcode_repeated code=" +
      ean(10) +
      " row=4\n"
      "6 not_amount field=cost_price text=abc\n"
      "7 negative field=sell_price\n"
      "8 too_large field=stock_qty\n"
      "9 not_flag text=maybe\n"
      "10 name_required\n"
      "11 name_long most=200\n"
      "12 name_shared name=pain count=2\n"
      "14 name_repeated name=riz \"ROND\" row=13\n"
      "15 pack_counts codes=2 quantities=1\n"
      "16 pack_no_code text=6\n"
      "17 pack_no_quantity code=" +
      ean(25) +
      "\n"
      "18 pack_quantity code=" +
      ean(25) +
      " least=2 most=9999 text=2.5\n"
      "19 pack_barcode_not_digits text=12AB\n"
      "20 pack_barcode_check code=96385075\n"
      "21 pack_barcode_length code=12345 count=5\n"
      "22 pack_unit_code code=" +
      ean(30) +
      "\n"
      "23 pack_taken code=" +
      ean(4) +
      "\n"
      "25 pack_repeated code=" +
      ean(33) + " row=24\n";
  // The dry run goes first, while the accepted rows' codes and names are still new to the store.
  for (const bool dry_run : {true, false}) {
    SCOPED_TRACE(dry_run ? "dry run" : "write");
    const ImportResult r = run(rows.dump(), "update", dry_run);
    EXPECT_EQ(coded(r.refused), refused);
    EXPECT_EQ(coded(r.notes), "26 zero_restored code=0036000291452\n");
    EXPECT_EQ(r.created, 4);

    // Run for both passes, so a dry run and a write are each held to the complete lists.
    expect_listed(r.refused, kRowRefusalCodes);
    expect_listed(r.notes, kRowNoteCodes);
  }
}

TEST_F(Import, AFailureMidWayWritesNothing) {
  fill_the_disk();
  std::string rows = "[";
  // The rows must all be good, so that only the full disk can stop them: the number at the end
  // keeps the names apart, and 190 letters with up to three digits stay within the 200 allowed.
  // Together the names come to some 95,000 characters, which makes the write long.
  for (int i = 0; i < 500; ++i) {
    rows += std::string(i ? "," : "") + R"({"name":")" + std::string(190, 'x') + std::to_string(i) +
            R"(","sell_price":"1"})";
  }
  rows += "]";
  const CallResult full = bridge().call("ImportProducts", "[" + rows + R"(,{"existing":"skip"}])");
  EXPECT_FALSE(full.ok);
  EXPECT_EQ(full.text, "database or disk is full");
  // Space is given back before the tables are counted, so the zeros below speak of the failed
  // import alone.
  free_the_disk();
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM barcodes"), 0);
}

TEST_F(Import, WholeCallsThatAreRefused) {
  std::string many = "[";
  // The loop includes its bound, making 100001 rows, one over the limit. The rows are empty
  // objects, so the file is refused by its number of rows and not for anything in them.
  for (int i = 0; i <= 100000; ++i) many += i ? ",{}" : "{}";
  many += "]";
  EXPECT_EQ(call("ImportProducts", "[" + many + R"(,{"existing":"skip"}])"),
            "error: a file of more than 100000 rows cannot be imported");
  // An unknown choice is refused even with no rows to apply it to.
  EXPECT_EQ(call("ImportProducts", R"([[], {"existing":"replace"}])"),
            "error: existing must be \"update\", \"add_stock\" or \"skip\"");
  // A cell of the wrong JSON kind fails the whole call instead of one row. The index in the
  // message counts from 0, unlike the row numbers in refusals, which count from 1.
  EXPECT_EQ(call("ImportProducts", R"([[{"name": 5}], {"existing":"skip"}])"),
            "error: ImportProducts: argument 1 (rows) does not fit: [0]: name: expected a text, "
            "got number");
}

}  // namespace
}  // namespace tallyforge
