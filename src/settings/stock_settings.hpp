#pragma once

// The shop's default minimum stock: the stock at or below which a product without a
// minimum of its own is to be reordered. Kept in settings.json as "default_min_stock";
// 0, or no key, leaves such products unwatched.

#include <filesystem>

namespace tallyforge {

// Throws std::runtime_error naming the file when it cannot be read or the value is not a
// number of 0 or more.
double read_default_min_stock(const std::filesystem::path& config_dir);

// Throws RefusalError (refusal.hpp) for a negative minimum, std::runtime_error when the
// file cannot be written.
double save_default_min_stock(const std::filesystem::path& config_dir, double minimum);

// The page's operations on it.
class StockSettings {
 public:
  explicit StockSettings(std::filesystem::path config_dir) : config_dir_(std::move(config_dir)) {}

  double GetDefaultMinStock() { return read_default_min_stock(config_dir_); }
  double SaveDefaultMinStock(double minimum) {
    return save_default_min_stock(config_dir_, minimum);
  }

 private:
  std::filesystem::path config_dir_;
};

}  // namespace tallyforge
