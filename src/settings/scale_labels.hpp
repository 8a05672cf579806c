#pragma once

// The layouts of the shop's label scales: how the digits of a weighed bag's EAN-13 label
// hold the article and its weight or price. Kept in settings.json as "scale_labels", a
// list whose items are a pattern ("21IIIIIWWWWWC") or an object with the price's decimals
// ({"pattern": "22IIIIIPPPPPC", "price_decimals": 2}). The page reads the labels; this
// keeps the list and refuses a layout that no label can fit.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tallyforge {

struct ScaleLayout {
  // 13 characters: fixed digits, I the article, W grams or P the price, S a check digit
  // over the price, C the code's check digit (last).
  std::string pattern;
  std::int64_t price_decimals = 0;

  bool operator==(const ScaleLayout&) const = default;
};

inline constexpr std::size_t kScaleLayouts = 8;

// The layouts as stored: patterns in capitals. Throws RefusalError (refusal.hpp), its code
// and a plain English sentence, for the first layout that cannot be.
std::vector<ScaleLayout> checked_scale_layouts(std::vector<ScaleLayout> layouts);

// The layouts in config_dir's settings.json, none when it has no "scale_labels". Throws
// std::runtime_error naming the file when it cannot be read or holds a layout refused.
std::vector<ScaleLayout> read_scale_layouts(const std::filesystem::path& config_dir);

// Checks the layouts and writes them into settings.json durably, keeping every other key.
std::vector<ScaleLayout> save_scale_layouts(const std::filesystem::path& config_dir,
                                            const std::vector<ScaleLayout>& layouts);

// The page's operations on them.
class ScaleLabelSettings {
 public:
  explicit ScaleLabelSettings(std::filesystem::path config_dir)
      : config_dir_(std::move(config_dir)) {}

  std::vector<ScaleLayout> GetScaleLabels() { return read_scale_layouts(config_dir_); }
  std::vector<ScaleLayout> SaveScaleLabels(const std::vector<ScaleLayout>& layouts) {
    return save_scale_layouts(config_dir_, layouts);
  }

 private:
  std::filesystem::path config_dir_;
};

}  // namespace tallyforge
