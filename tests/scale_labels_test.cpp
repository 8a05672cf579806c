// The label scales' layouts in settings.json: both written forms read, saved beside the
// passphrase, and a layout no label can fit refused with its reason and code, through the
// bridge.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/app_fixture.hpp"

namespace tallyforge {
namespace {

using Json = nlohmann::ordered_json;

class ScaleLabels : public testing::AppTest {
 protected:
  // Parses the file as it lies on disk, so the checks see what was stored and not what the bridge
  // answered.
  Json settings_json() {
    std::ifstream in(config_dir() / "settings.json");
    return Json::parse(in);
  }
};

TEST_F(ScaleLabels, BothFormsAreReadAndSavingKeepsTheOtherKeys) {
  EXPECT_EQ(call("GetScaleLabels", "[]"), "[]");
  std::filesystem::create_directories(config_dir());
  // The stream is a temporary that closes at the end of the statement, so the whole text is on
  // disk before the next call reads it.
  std::ofstream(config_dir() / "settings.json")
      << R"({"passphrase": "0123abcd", "scale_labels": ["21iiiiiwwwwwC",)"
      << R"( {"pattern": "22IIIIIPPPPPC", "price_decimals": 2}]})";
  // The bare string form comes back in capitals with 0 decimals. The answer is compared as text,
  // so the order of the keys counts too.
  EXPECT_EQ(call("GetScaleLabels", "[]"), R"([{"pattern":"21IIIIIWWWWWC","price_decimals":0},)"
                                          R"({"pattern":"22IIIIIPPPPPC","price_decimals":2}])");

  // The outer array is the argument list and the inner one is the single argument, the list of
  // layouts.
  EXPECT_EQ(call("SaveScaleLabels", R"([[{"pattern":"23iiiispppppc","price_decimals":0}]])"),
            R"([{"pattern":"23IIIISPPPPPC","price_decimals":0}])");
  const Json stored = settings_json();
  EXPECT_EQ(stored["passphrase"], "0123abcd");
  // A layout with 0 decimals is written back in the short string form, not as an object.
  EXPECT_EQ(stored["scale_labels"], Json::parse(R"(["23IIIISPPPPPC"])"));
}

TEST_F(ScaleLabels, LayoutsNoLabelCanFitAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* pattern;
    int decimals;
    const char* reason;
    const char* code;  // with its values, as testing::coded writes them
  };
  // Each pattern breaks one rule and keeps the others, so the reason is unambiguous: 2IIIISPPPPPPC
  // has the full 1+4+1+6+1 = 13 characters, but its price has 6 digits where S allows 4 or 5.
  const Case cases[] = {
      {"21IIIIIWWWWC", 0, "has 12 characters, not 13",
       "scale_layout_length layout=21IIIIIWWWWC length=12"},
      {"21IIIIIXWWWWC", 0, "may hold only digits and the letters I, W, P, S and C",
       "scale_layout_unknown_character layout=21IIIIIXWWWWC"},
      {"21IIIIIWWWWWW", 0, "must end with its check digit C, and have no other C",
       "scale_layout_last_not_check layout=21IIIIIWWWWWW"},
      {"21IIIIIIIIIIC", 0, "has no weight W or price P",
       "scale_layout_no_value layout=21IIIIIIIIIIC"},
      {"21IIIWWWPPPPC", 0, "must hold its weight or its price in one run of W or of P",
       "scale_layout_value_split layout=21IIIWWWPPPPC"},
      {"2IIIISPPPPPPC", 0, "may have one price check digit S, just before a price of 4 or 5 digits",
       "scale_layout_price_check_size layout=2IIIISPPPPPPC"},
      {"22IIIIIPPPPPC", 4, "has 4 decimals; a price has 0 to 3",
       "scale_layout_decimals layout=22IIIIIPPPPPC decimals=4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const Json layouts = {{{"pattern", c.pattern}, {"price_decimals", c.decimals}}};
    // Wraps the one-layout list once more, giving [[{...}]], the argument form the bridge takes.
    const std::string arguments = Json::array({layouts}).dump();
    EXPECT_EQ(call("SaveScaleLabels", arguments),
              std::string("error: the scale label layout ") + c.pattern + " " + c.reason);
    EXPECT_EQ(refusal("SaveScaleLabels", arguments), c.code);
  }
  // Every case above was sent twice, once for the text and once for the code, and none may have
  // created the file.
  EXPECT_FALSE(std::filesystem::exists(config_dir() / "settings.json"));
  // Nine copies of a layout that is valid by itself, so only their number can be refused.
  const Json nine_layouts(9, {{"pattern", "21IIIIIWWWWWC"}, {"price_decimals", 0}});
  const std::string nine = Json::array({nine_layouts}).dump();
  EXPECT_EQ(call("SaveScaleLabels", nine), "error: at most 8 scale label layouts, not 9");
  EXPECT_EQ(refusal("SaveScaleLabels", nine), "scale_layouts_too_many most=8 count=9");
}

}  // namespace
}  // namespace tallyforge
