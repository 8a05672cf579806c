#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tallyforge::backup {

// Asked between the small steps of long work; false stops the work.
using KeepGoing = std::function<bool()>;

// Work stopped because its KeepGoing answered false.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("cut short") {}
};

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// A connection of its own to an SQLCipher file, keyed with the passphrase before any
// other use. Throws StoreError with SQLite's message.
Database open_keyed(const std::filesystem::path& file, std::string_view passphrase, int flags);

// The same with the key derived beforehand, for the two files of a snapshot: SQLCipher
// derives a key when it first reads or writes its file, and the copy's first write
// and the store's first read both happen under the store's read lock, which would hold
// up every commit of the program for the derivation's time (a tenth of a second on
// purpose). The key is derived here from the salt in the file's first bytes, or, for a
// new empty file, from a fresh random salt that SQLCipher then writes there.
Database open_keyed_ahead(const std::filesystem::path& file, std::string_view passphrase,
                          int flags);

// How thoroughly a store file is checked. Quick reads every page and row (SQLite's
// quick_check); Full also checks every index against its table (integrity_check), which
// takes a few times as long on a large store.
enum class Check { Quick, Full };

// Why the file is not a sound store for this passphrase: SQLite's own message when it
// does not open with it ("file is not a database"), the check's first complaint, or
// that it holds no store tables. Empty when it is sound. Throws Cancelled.
std::string store_file_problem(const std::filesystem::path& file, std::string_view passphrase,
                               Check check, const KeepGoing& keep_going);

}  // namespace tallyforge::backup
