#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tallyforge {

// One prepared statement. Values are bound to its positional ? parameters, never
// written into the statement's text.
class Statement {
 public:
  // inside_write, when given, is true while the connection runs a write transaction.
  Statement(sqlite3* db, std::string_view sql, const bool* inside_write = nullptr);

  template <typename... Values>
  Statement& bind(const Values&... values) {
    int index = 0;
    (bind_one(++index, values), ...);
    return *this;
  }

  // Binds a value to the parameter the statement names `name` (":from"), wherever it
  // appears; a name the statement does not use is left alone, so that one set of named
  // values serves every statement of a family.
  template <typename Value>
  Statement& bind_named(const char* name, const Value& value) {
    if (const int index = sqlite3_bind_parameter_index(stmt_.get(), name); index > 0) {
      bind_one(index, value);
    }
    return *this;
  }

  // Advances to the next row; false once the statement is done.
  bool step();
  // Runs a statement that returns no rows.
  void run();
  void reset();

  [[nodiscard]] std::int64_t int64(int column) const;
  [[nodiscard]] double real(int column) const;
  [[nodiscard]] std::string text(int column) const;
  // Empty for NULL.
  [[nodiscard]] std::optional<double> optional_real(int column) const;

 private:
  void bind_one(int index, std::int64_t value);
  void bind_one(int index, int value) { bind_one(index, static_cast<std::int64_t>(value)); }
  void bind_one(int index, bool value) {
    bind_one(index, static_cast<std::int64_t>(value ? 1 : 0));
  }
  void bind_one(int index, double value);
  void bind_one(int index, std::string_view value);
  void bind_one(int index, const std::string& value) { bind_one(index, std::string_view(value)); }
  void bind_one(int index, const char* value) { bind_one(index, std::string_view(value)); }
  void bind_one(int index, std::nullptr_t);
  // An empty optional is NULL.
  template <typename T>
  void bind_one(int index, const std::optional<T>& value) {
    if (value) {
      bind_one(index, *value);
    } else {
      bind_one(index, nullptr);
    }
  }
  void check(int rc) const;

  struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  sqlite3* db_;
  const bool* inside_write_;
  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
};

}  // namespace tallyforge
