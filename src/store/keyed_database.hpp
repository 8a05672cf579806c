#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string_view>

namespace tallyforge {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// How long any of our connections waits for another's lock before it gives up with
// "database is locked".
constexpr int kBusyTimeoutMs = 5000;

// The one way to open an SQLCipher file: opened with flags, keyed with the passphrase
// before any other use, and waiting up to kBusyTimeoutMs for locks. Throws StoreError
// with SQLite's message.
Database open_keyed(const std::filesystem::path& file, std::string_view passphrase, int flags);

// The same with the key derived beforehand. SQLCipher derives a key when it first reads
// or writes its file, which may happen under a lock that holds up every commit of the
// program for the derivation's time (a tenth of a second on purpose), as when a snapshot
// copies the store. The key is derived here from the salt in the file's first bytes, or,
// for a new empty file, from a fresh random salt that SQLCipher then writes there.
Database open_keyed_ahead(const std::filesystem::path& file, std::string_view passphrase,
                          int flags);

}  // namespace tallyforge
