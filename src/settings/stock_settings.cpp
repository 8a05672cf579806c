/*
 * Keeps one number in settings.json and turns away a negative one on both sides: found in the
 * file, it raises an error that names the file; given to save, it is refused before the file is
 * touched.
 */
#include "settings/stock_settings.hpp"

#include <stdexcept>

#include "refusal.hpp"
#include "settings/settings.hpp"
#include "settings/settings_file.hpp"

namespace tallyforge {
namespace {

constexpr const char* kKey = "default_min_stock";

}  // namespace

double read_default_min_stock(const std::filesystem::path& config_dir) {
  const auto file = settings_file(config_dir);
  const auto content = read_settings_or_last_read(file);
  const auto it = content.find(kKey);
  if (it == content.end()) return 0;
  // The type is tested first: get<double>() on a text would throw the JSON library's own error.
  if (!it->is_number() || it->get<double>() < 0) {
    throw std::runtime_error(file.string() + ": " + kKey + " is not a number of 0 or more");
  }
  return it->get<double>();
}

double save_default_min_stock(const std::filesystem::path& config_dir, double minimum) {
  // Refused as a product's own minimum is.
  if (minimum < 0) {
    throw RefusalError("min_stock_negative", "a minimum stock cannot be negative");
  }
  save_settings_keys(settings_file(config_dir), {{kKey, minimum}}, "the default minimum stock");
  return minimum;
}

}  // namespace tallyforge
