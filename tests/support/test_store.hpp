#pragma once

#include <memory>

#include "startup/startup.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge::testing {

inline constexpr const char* kTestPassphrase = "correct horse battery staple";

// A store opened the way the program opens it, in its own temporary folder.
struct TestStore {
  TempDir dir;
  std::unique_ptr<Store> store;

  TestStore() {
    Settings settings;
    settings.passphrase = kTestPassphrase;
    store = open_store(dir / "Database.db", settings, dir / "config");
  }
};

}  // namespace tallyforge::testing
