#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/app.hpp"
#include "settings/settings.hpp"

namespace tallyforge {

// A store that cannot be opened; what() is the whole fatal log message.
class OpenStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens the store file: sets up the handle, creates missing tables, applies the
// migration and creates the indexes. Throws OpenStoreError.
std::unique_ptr<Store> open_store(const std::filesystem::path& store_file, Settings& settings,
                                  const std::filesystem::path& config_dir);

// Database.db in the app-data folder.
std::filesystem::path store_path();

// The program's way in: takes the store's folder for this process alone (a second start
// brings the running window forward and ends), opens Database.db in the app-data folder,
// fills an empty catalogue with the built-in one and returns the App.
// A store that cannot be opened ends the process with status 1 and one log line.
std::unique_ptr<App> open_app(Settings& settings);

}  // namespace tallyforge
