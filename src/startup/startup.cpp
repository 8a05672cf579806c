#include "startup/startup.hpp"

#include <cstdlib>
#include <system_error>

#include "log.hpp"
#include "platform/folders.hpp"
#include "platform/instance_lock.hpp"
#include "platform/running_window.hpp"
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
    check_writable(*connection);
  } catch (const std::exception& e) {
    throw OpenStoreError(std::string("Failed to initialize database tables:") + e.what());
  }
  // Without the indexes the program is slower, not wrong: start anyway. They are made
  // through the writer, which thus opens and derives its key now rather than at the
  // first sale.
  try {
    store->write([](Connection& connection) { create_indexes(connection); });
  } catch (const std::exception& e) {
    log_line(std::string("Failed to create indexes: ") + e.what());
  }
  return store;
}

std::filesystem::path store_path() { return platform::app_data_dir() / "Database.db"; }

namespace {

// Only one process may use a store: a second one would write beside the first, and at a
// first start it would make a passphrase of its own. A second start ends here, before
// it reads the passphrase or touches the store.
std::optional<platform::InstanceLock> own_store_folder(const std::filesystem::path& folder) {
  try {
    auto lock = platform::InstanceLock::try_acquire(folder);
    if (!lock) {
      platform::bring_running_window_forward();
      log_line("tallyforge is already running with the store in " + folder.string());
      std::exit(0);
    }
    return lock;
  } catch (const std::system_error&) {
    // A folder that cannot hold the lock file cannot hold the store either, and opening
    // the store reports why.
    return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<App> open_app(Settings& settings) {
  const auto store_file = store_path();
  auto owner = own_store_folder(store_file.parent_path());
  try {
    auto store = open_store(store_file, settings, platform::config_dir());
    if (owner) store->keep_owner_lock(std::move(*owner));
    seed_database(*store, builtin_catalogue());
    return std::make_unique<App>(std::move(store));
  } catch (const OpenStoreError& e) {
    log_fatal(e.what());
  }
}

}  // namespace tallyforge
