#include "app/new_app.hpp"

#include "log.hpp"
#include "platform/folders.hpp"
#include "seed/seed.hpp"
#include "store/schema.hpp"

namespace tallyforge {

std::unique_ptr<Store> open_store(const std::filesystem::path& store_file, Settings& settings,
                                  const std::filesystem::path& config_dir) {
  std::unique_ptr<Store> store;
  try {
    store = std::make_unique<Store>(store_file, store_passphrase(settings, config_dir, store_file));
  } catch (const std::exception& e) {
    throw OpenStoreError(std::string("Failed to open database:") + e.what());
  }
  // The first connection is the first use of the file: a missing file is created here
  // and a wrong passphrase or a foreign file is found here.
  try {
    auto connection = store->connect();
    create_tables(*connection);
    migrate(*connection);
  } catch (const std::exception& e) {
    throw OpenStoreError(std::string("Failed to initialize database tables:") + e.what());
  }
  // Without the indexes the program is slower, not wrong: start anyway.
  try {
    create_indexes(*store->connect());
  } catch (const std::exception& e) {
    log_line(std::string("Failed to create indexes: ") + e.what());
  }
  return store;
}

std::filesystem::path store_path() { return platform::app_data_dir() / "Database.db"; }

std::unique_ptr<App> NewApp(Settings& settings) {
  const auto store_file = store_path();
  try {
    auto store = open_store(store_file, settings, platform::config_dir());
    SeedDatabase(*store, builtin_catalogue());
    return std::make_unique<App>(std::move(store));
  } catch (const OpenStoreError& e) {
    log_fatal(e.what());
  }
}

}  // namespace tallyforge
