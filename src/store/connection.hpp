#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "store/keyed_database.hpp"
#include "store/statement.hpp"
#include "store/write_turn.hpp"

namespace tallyforge {

// One open, keyed connection to the store file.
class Connection {
 public:
  enum class Missing { Create, Fail };

  // Opens read-write in full-mutex mode through open_keyed, creating a missing file or
  // failing with SQLite's "unable to open database file", then sets locking mode NORMAL
  // and synchronous EXTRA.
  static std::unique_ptr<Connection> open(const std::filesystem::path& file,
                                          std::string_view passphrase,
                                          Missing missing = Missing::Create);

  // Runs a batch of statements that take no parameters (schema, transaction control).
  void exec(const char* sql);
  Statement prepare(std::string_view sql) { return {db_.get(), sql, &inside_write_}; }
  [[nodiscard]] std::int64_t last_insert_id() const { return sqlite3_last_insert_rowid(db_.get()); }
  [[nodiscard]] bool in_transaction() const { return sqlite3_get_autocommit(db_.get()) == 0; }
  [[nodiscard]] sqlite3* handle() const { return db_.get(); }

  // The queue of the store this connection belongs to; writers take their turn in it.
  [[nodiscard]] WriterQueue* writers() const { return writers_; }
  void set_writers(WriterQueue* writers) { writers_ = writers; }

  // Set while a write transaction runs, so that its statements stop once it is gone.
  void set_inside_write(bool inside) { inside_write_ = inside; }

 private:
  explicit Connection(Database db) : db_(std::move(db)) {}
  Database db_;
  WriterQueue* writers_ = nullptr;
  bool inside_write_ = false;
};

}  // namespace tallyforge
