/*
 * Checks, reads and saves the list of scale label layouts kept under one key of settings.json.
 * Reading turns each item into a ScaleLayout and then applies the checks that saving applies, so
 * both sides give patterns in capitals that passed the same rules. The checks stop at the first
 * layout at fault; saving lets that RefusalError through, while reading rethrows it as a
 * std::runtime_error that names the file.
 */
#include "settings/scale_labels.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

#include "refusal.hpp"
#include "settings/settings.hpp"
#include "settings/settings_file.hpp"

namespace tallyforge {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kKey = "scale_labels";

// Why the layout cannot be read from any label, or nothing.
std::optional<Refusal> layout_fault(const ScaleLayout& layout) {
  // The order of the tests matters: the later ones rely on the length and the letters already
  // being right, and the first fault found is the one reported.
  const std::string& p = layout.pattern;
  // Puts the pattern first among the parameters of each refusal, ahead of those the single case
  // adds.
  const auto fault = [&p](RefusalCode code, const std::string& why, RefusalParams params = {}) {
    params.insert(params.begin(), {"layout", p});
    return make_refusal(code, "the scale label layout " + p + " " + why, std::move(params));
  };
  if (p.size() != 13) {
    return fault("scale_layout_length", "has " + std::to_string(p.size()) + " characters, not 13",
                 {{"length", std::to_string(p.size())}});
  }
  if (p.find_first_not_of("0123456789IWPSC") != std::string::npos) {
    return fault("scale_layout_unknown_character",
                 "may hold only digits and the letters I, W, P, S and C");
  }
  // find gives the first C, so requiring index 12 settles both halves of the rule: an earlier C
  // gives a smaller index, and no C at all gives npos.
  if (p.find('C') != 12) {
    return fault("scale_layout_last_not_check",
                 "must end with its check digit C, and have no other C");
  }
  const auto first = p.find_first_of("WP");
  if (first == std::string::npos) {
    return fault("scale_layout_no_value", "has no weight W or price P");
  }
  const auto last = p.find_last_of("WP");
  // Everything from the first W or P to the last must be the same letter, so a gap or a mix of the
  // two is refused. In "21IIIIIWWWWWC" first is 7 and last is 11, which gives "WWWWW";
  // "21IIIIWW0WWWC" gives "WW0WWW" and fails at the 0.
  const std::string value = p.substr(first, last - first + 1);
  if (value.find_first_not_of(value[0]) != std::string::npos) {
    return fault("scale_layout_value_split",
                 "must hold its weight or its price in one run of W or of P");
  }
  const auto checks = std::count(p.begin(), p.end(), 'S');
  // The S must stand right before the run, which must then be 4 or 5 long. "22IIIISPPPPPC" passes:
  // S is at 6, first is 7 and the run has 5. Without an S the length of the run is not limited
  // here.
  if (checks > 1 ||
      (checks == 1 && (p.find('S') + 1 != first || value.size() < 4 || value.size() > 5))) {
    return fault("scale_layout_price_check_size",
                 "may have one price check digit S, just before a price of 4 or 5 digits");
  }
  if (layout.price_decimals < 0 || layout.price_decimals > 3) {
    const std::string decimals = std::to_string(layout.price_decimals);
    return fault("scale_layout_decimals", "has " + decimals + " decimals; a price has 0 to 3",
                 {{"decimals", decimals}});
  }
  return std::nullopt;
}

// A plain text means no decimals, and so does an object without "price_decimals". Only the kinds
// of the values are checked here; their content is left to checked_scale_layouts.
ScaleLayout read_item(const Json& item, const fs::path& file) {
  if (item.is_string()) return {item.get<std::string>(), 0};
  if (item.is_object()) {
    const auto pattern = item.find("pattern");
    const auto decimals = item.find("price_decimals");
    if (pattern != item.end() && pattern->is_string() &&
        (decimals == item.end() || decimals->is_number_integer())) {
      return {pattern->get<std::string>(),
              decimals == item.end() ? 0 : decimals->get<std::int64_t>()};
    }
  }
  throw std::runtime_error(file.string() + R"(: an item of scale_labels is neither a pattern )"
                                           R"(nor {"pattern": …, "price_decimals": …})");
}

}  // namespace

std::vector<ScaleLayout> checked_scale_layouts(std::vector<ScaleLayout> layouts) {
  if (layouts.size() > kScaleLayouts) {
    throw RefusalError(
        "scale_layouts_too_many",
        "at most " + std::to_string(kScaleLayouts) + " scale label layouts, not " +
            std::to_string(layouts.size()),
        {{"most", std::to_string(kScaleLayouts)}, {"count", std::to_string(layouts.size())}});
  }
  for (auto& layout : layouts) {
    // Capitals come before the check, which knows only capital letters: "21iiiiiwwwwwc" is
    // accepted and stored as "21IIIIIWWWWWC". The unsigned char parameter matters, as std::toupper
    // is undefined for a negative value other than EOF.
    std::transform(layout.pattern.begin(), layout.pattern.end(), layout.pattern.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (auto fault = layout_fault(layout)) throw RefusalError(std::move(*fault));
  }
  return layouts;
}

std::vector<ScaleLayout> read_scale_layouts(const fs::path& config_dir) {
  const fs::path file = settings_file(config_dir);
  const Json content = read_settings_or_last_read(file);
  const auto it = content.find(kKey);
  if (it == content.end()) return {};
  if (!it->is_array()) throw std::runtime_error(file.string() + ": scale_labels is not a list");
  std::vector<ScaleLayout> layouts;
  for (const auto& item : *it) layouts.push_back(read_item(item, file));
  try {
    return checked_scale_layouts(std::move(layouts));
  } catch (const RefusalError& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}

std::vector<ScaleLayout> save_scale_layouts(const fs::path& config_dir,
                                            const std::vector<ScaleLayout>& layouts) {
  const std::vector<ScaleLayout> stored = checked_scale_layouts(layouts);
  const fs::path file = settings_file(config_dir);
  // Made an array at once, not left null: with no layouts to store the file then holds [], which
  // read_scale_layouts accepts, while it refuses null as not a list.
  Json list = Json::array();
  for (const auto& layout : stored) {
    // Zero decimals is what read_item assumes for a plain text, so the short form loses nothing
    // when it is read back.
    if (layout.price_decimals == 0) {
      list.push_back(layout.pattern);
    } else {
      list.push_back({{"pattern", layout.pattern}, {"price_decimals", layout.price_decimals}});
    }
  }
  save_settings_keys(file, {{kKey, list}}, "the scale label layouts");
  return stored;
}

}  // namespace tallyforge
