#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace tallyforge {

// A failure of the store, carrying SQLite's own message unchanged.
class StoreError : public std::runtime_error {
 public:
  StoreError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  [[nodiscard]] int code() const { return code_; }

 private:
  int code_;
};

// A write that went on after SQLite had rolled its transaction back by itself (after a
// full disk or an I/O error): nothing of it is kept.
inline StoreError write_rolled_back() {
  return {SQLITE_ABORT, "the write was rolled back after an earlier failure"};
}

}  // namespace tallyforge
