/*
 * Compares two databases by reading both through SQLite and stopping at the first difference. The
 * schemas come first, then the tables one by one, with a pair of statements stepped side by side
 * so that no table is held in memory. KeepGoing is asked along the way and its refusal leaves as
 * Cancelled.
 */
#include "backup/same_content.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tallyforge::backup {
namespace {

struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Rows = std::unique_ptr<sqlite3_stmt, Finalize>;

// Null when the SQL does not compile, as for a table that one database lacks; callers test for it
// before stepping.
Rows prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return nullptr;
  return Rows(raw);
}

bool same_value(sqlite3_stmt* a, sqlite3_stmt* b, int column) {
  const int type = sqlite3_column_type(a, column);
  if (type != sqlite3_column_type(b, column)) return false;
  switch (type) {
    case SQLITE_NULL:
      return true;
    case SQLITE_INTEGER:
      return sqlite3_column_int64(a, column) == sqlite3_column_int64(b, column);
    case SQLITE_FLOAT: {
      const double x = sqlite3_column_double(a, column);
      const double y = sqlite3_column_double(b, column);
      // Compares the bits, so 0.0 and -0.0 count as different although == would call them equal.
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: {
      // Text and blobs both end here. SQLite gives a null pointer for a zero-length blob, so
      // memcmp is reached only when there are bytes to compare.
      const void* x = sqlite3_column_blob(a, column);
      const int x_size = sqlite3_column_bytes(a, column);
      const void* y = sqlite3_column_blob(b, column);
      const int y_size = sqlite3_column_bytes(b, column);
      return x_size == y_size && (x_size == 0 || std::memcmp(x, y, x_size) == 0);
    }
  }
}

// Steps both statements in lock step; true when they give the same rows in the same
// order. Rows of the same table come in rowid order from both, so a store whose rows
// did not change reads alike.
bool same_rows(sqlite3_stmt* a, sqlite3_stmt* b, const KeepGoing& keep_going) {
  const int columns = sqlite3_column_count(a);
  if (columns != sqlite3_column_count(b)) return false;
  for (long row = 0;; ++row) {
    // Row 0 asks too, so even an empty table gives a chance to stop; the next questions come at
    // rows 1024, 2048 and so on.
    if (row % 1024 == 0 && !keep_going()) throw Cancelled();
    const int rc_a = sqlite3_step(a);
    const int rc_b = sqlite3_step(b);
    if (rc_a != rc_b) return false;
    if (rc_a == SQLITE_DONE) return true;
    // Both sides failed with the same code, which must not pass for equal content.
    if (rc_a != SQLITE_ROW) return false;
    for (int column = 0; column < columns; ++column) {
      if (!same_value(a, b, column)) return false;
    }
  }
}

// The store's own table names, which are then quoted as identifiers.
std::vector<std::string> table_names(sqlite3* db) {
  std::vector<std::string> names;
  const Rows rows =
      prepare(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
  if (!rows) return names;
  while (sqlite3_step(rows.get()) == SQLITE_ROW) {
    // Copied at once, because SQLite's text pointer does not outlive the next step.
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0)));
  }
  return names;
}

std::string quoted(const std::string& identifier) {
  std::string text = "\"";
  for (const char c : identifier) {
    text += c;
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    if (c == '"') text += '"';
  }
  return text + "\"";
}

}  // namespace

bool same_content(sqlite3* copy, const std::filesystem::path& previous, std::string_view passphrase,
                  const KeepGoing& keep_going) {
  // Declared before the statements a and b, so it is destroyed after them: a statement has to be
  // finalized before its connection closes.
  Database old;
  try {
    old = open_keyed(previous, passphrase, SQLITE_OPEN_READONLY);
  } catch (const std::exception&) {
    return false;
  }
  const std::string schema = "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name";
  Rows a = prepare(copy, schema);
  Rows b = prepare(old.get(), schema);
  if (!a || !b || !same_rows(a.get(), b.get(), keep_going)) return false;
  // The schemas already agree here, so the copy's table names serve for both databases.
  for (const auto& table : table_names(copy)) {
    a = prepare(copy, "SELECT * FROM " + quoted(table));
    b = prepare(old.get(), "SELECT * FROM " + quoted(table));
    if (!a || !b || !same_rows(a.get(), b.get(), keep_going)) return false;
  }
  return true;
}

}  // namespace tallyforge::backup
