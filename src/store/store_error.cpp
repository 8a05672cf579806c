#include "store/store_error.hpp"

#include <filesystem>

#include "store/utf8_path.hpp"

namespace tallyforge {
namespace {

std::string folder_of(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  const std::string name = file != nullptr ? file : "";
  return utf8_path(std::filesystem::path(std::u8string(name.begin(), name.end())).parent_path());
}

}  // namespace

StoreError statement_error(sqlite3* db, int rc) {
  const std::string message = sqlite3_errmsg(db);
  // The store file is open, and the only file that a write opens besides it is its journal,
  // created in the same folder. A folder that takes no new file makes SQLite say "unable to
  // open database file" (Windows, a file system mounted read-only) or, where the system
  // says that permission was denied, "attempt to write a readonly database".
  if ((rc & 0xff) == SQLITE_CANTOPEN || sqlite3_extended_errcode(db) == SQLITE_READONLY_DIRECTORY) {
    return {rc, "the store's journal cannot be created in " + folder_of(db) +
                    ", which is read-only: " + message};
  }
  return {rc, message};
}

}  // namespace tallyforge
