#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace tallyforge {

// A failure of the store, carrying SQLite's own message.
class StoreError : public std::runtime_error {
 public:
  StoreError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  [[nodiscard]] int code() const { return code_; }

 private:
  int code_;
};

// The failure of a statement run on the open connection db: SQLite's message as it is,
// except when no journal could be made beside the store file, where SQLite speaks of the
// database file; the message then begins by naming the folder that refused it.
StoreError statement_error(sqlite3* db, int rc);

// A write that went on after SQLite had rolled its transaction back by itself (after a
// full disk or an I/O error): nothing of it is kept.
inline StoreError write_rolled_back() {
  return {SQLITE_ABORT, "the write was rolled back after an earlier failure"};
}

}  // namespace tallyforge
