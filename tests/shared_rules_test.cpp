// The rules the page applies too, read from the tables in tests/cases that the page's
// Vitest files read as well: the codes the till takes and their check digits, the in-store
// codes, the scale label layouts and the pack quantities. A case changed there is changed
// for both sides.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/catalogue/catalogue_records.hpp"
#include "import/cell_rules.hpp"
#include "settings/scale_labels.hpp"
#include "support/app_fixture.hpp"

namespace tallyforge {
namespace {

using Json = nlohmann::json;

// One table of a file of cases, by value, so that a loop over it keeps it.
Json cases(const char* file, const char* table) {
  std::ifstream in(std::filesystem::path(TALLYFORGE_TEST_CASES) / file);
  return Json::parse(in).at(table);
}

// The page's name for why a code is refused, by the import's.
const std::map<std::string, std::string> kBarcodeFaults{
    {"barcode_not_digits", "not_digits"},
    {"barcode_check", "check_digit"},
    {"barcode_length", "length"},
};

// A case of barcodes.json: the code kept, the fault, or a blank cell (no code, no fault).
void expect_barcode_case(const Json& c) {
  SCOPED_TRACE(c.dump());
  const auto read = import::read_barcode(c.at("text").get<std::string>());
  if (c.contains("code")) {
    EXPECT_EQ(read.value, c["code"].get<std::string>());
    EXPECT_FALSE(read.refused());
  } else if (c.value("blank", false)) {
    EXPECT_FALSE(read.value.has_value());
    EXPECT_FALSE(read.refused());
  } else {
    EXPECT_FALSE(read.value.has_value());
    ASSERT_TRUE(read.refused());
    EXPECT_EQ(kBarcodeFaults.at(read.fault->code), c.at("fault").get<std::string>());
  }
}

TEST(SharedRules, CheckDigits) {
  for (const auto& c : cases("barcodes.json", "check_digits")) {
    SCOPED_TRACE(c.dump());
    const std::string body = c.at("body");
    EXPECT_EQ(import::check_digit(body), static_cast<char>('0' + c.at("digit").get<int>()));
  }
}

TEST(SharedRules, CodesTheTillTakes) {
  for (const auto& c : cases("barcodes.json", "codes")) expect_barcode_case(c);
}

// Spaces and a spreadsheet's ".0" are what a product file's cells hold, not a scanner.
TEST(SharedRules, CodesAsAProductFileWritesThem) {
  for (const auto& c : cases("barcodes.json", "cells")) expect_barcode_case(c);
}

constexpr std::int64_t kClockDigits = 10'000'000'000;

// The clock reading (its last ten digits, in milliseconds) an in-store code was made
// from, when the code has their form: "20", those digits and the check digit, 13 digits
// that the till takes as they are.
std::optional<std::int64_t> in_store_clock(const std::string& code) {
  if (import::read_barcode(code).value != code || code.size() != 13 || !code.starts_with("20") ||
      import::check_digit(code.substr(0, 12)) != code.back()) {
    return std::nullopt;
  }
  return std::stoll(code.substr(2, 10));
}

TEST(SharedRules, InStoreCodes) {
  for (const auto& c : cases("barcodes.json", "in_store_codes")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(in_store_clock(c.at("code")), c.at("clock_ms").get<std::int64_t>() % kClockDigits);
  }
}

class SharedRulesImport : public testing::AppTest {};

// The import gives a row without a code an in-store code of the form the editor makes.
TEST_F(SharedRulesImport, ARowWithoutACodeGetsAnInStoreCodeFromTheClock) {
  const auto clock = [] {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % kClockDigits;
  };
  const std::int64_t before = clock();
  const ImportResult result =
      app().ImportProducts({ImportRow{.name = "Lentilles vrac", .sell_price = "220"}},
                           ImportOptions{.existing = "skip"});
  const std::int64_t after = clock();
  ASSERT_EQ(result.written.size(), 1U);
  const auto made = in_store_clock(text("SELECT barcode FROM barcodes"));
  ASSERT_TRUE(made.has_value()) << text("SELECT barcode FROM barcodes");
  // Counted from `before`, so that the digits turning back to 0 between the readings pass.
  EXPECT_LE((*made - before + kClockDigits) % kClockDigits,
            (after - before + kClockDigits) % kClockDigits);
}

// The settings' code for each of the page's reasons a layout is refused; the page's two
// reasons for a value that is not one run have one code here.
const std::map<std::string, std::string> kLayoutCodes{
    {"length", "scale_layout_length"},
    {"unknown_character", "scale_layout_unknown_character"},
    {"last_not_check", "scale_layout_last_not_check"},
    {"no_value", "scale_layout_no_value"},
    {"weight_and_price", "scale_layout_value_split"},
    {"value_split", "scale_layout_value_split"},
    {"price_check_size", "scale_layout_price_check_size"},
    {"decimals", "scale_layout_decimals"},
};

ScaleLayout layout_of(const Json& c) {
  return {c.at("pattern").get<std::string>(), c.at("price_decimals").get<std::int64_t>()};
}

TEST(SharedRules, ScaleLabelLayouts) {
  for (const auto& c : cases("scale_labels.json", "layouts")) {
    SCOPED_TRACE(c.dump());
    const ScaleLayout layout = layout_of(c);
    if (c.contains("stored")) {
      const std::vector<ScaleLayout> stored{
          {c["stored"].get<std::string>(), layout.price_decimals}};
      EXPECT_EQ(checked_scale_layouts({layout}), stored);
      continue;
    }
    try {
      checked_scale_layouts({layout});
      ADD_FAILURE() << "taken";
    } catch (const RefusalError& e) {
      EXPECT_EQ(e.refusal().code, kLayoutCodes.at(c.at("fault"))) << e.what();
    }
  }
}

TEST(SharedRules, TheShopsScaleLabelLayoutsAreKeptUpToTheirNumber) {
  std::vector<ScaleLayout> shop;
  for (const auto& c : cases("scale_labels.json", "shop")) shop.push_back(layout_of(c));
  EXPECT_EQ(checked_scale_layouts(shop), shop);

  const std::size_t most = cases("scale_labels.json", "most_layouts");
  EXPECT_EQ(kScaleLayouts, most);
  const std::vector<ScaleLayout> full(most, shop.front());
  EXPECT_EQ(checked_scale_layouts(full), full);
  EXPECT_THROW(checked_scale_layouts(std::vector<ScaleLayout>(most + 1, shop.front())),
               RefusalError);
}

TEST(SharedRules, PackQuantities) {
  EXPECT_EQ(kLargestPack, cases("packs.json", "largest").get<std::int64_t>());
  for (const char* table : {"quantities", "cells"}) {
    for (const auto& c : cases("packs.json", table)) {
      SCOPED_TRACE(c.dump());
      const auto read =
          import::read_packs("6130000000002", c.at("text").get<std::string>(), kLargestPack);
      if (c.at("quantity").is_null()) {
        EXPECT_TRUE(read.refused());
      } else {
        ASSERT_TRUE(read.value.has_value());
        ASSERT_EQ(read.value->size(), 1U);
        EXPECT_EQ(read.value->front().quantity, c["quantity"].get<std::int64_t>());
      }
    }
  }
}

}  // namespace
}  // namespace tallyforge
