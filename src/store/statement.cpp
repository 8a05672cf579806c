/*
 * Wraps SQLite's prepare, bind, step and column calls so that a failing result code becomes a
 * StoreError. Parameters count from 1 and columns from 0. A column may be read only after step()
 * returned true, and the next step() or reset() ends that row.
 */
#include "store/statement.hpp"

#include "store/store_error.hpp"

namespace tallyforge {

Statement::Statement(sqlite3* db, std::string_view sql, const bool* inside_write)
    : db_(db), inside_write_(inside_write) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  stmt_.reset(raw);
  check(rc);
}

void Statement::check(int rc) const {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    throw statement_error(db_, rc);
  }
}

bool Statement::step() {
  // After a full disk or an I/O error SQLite may roll the whole transaction back by
  // itself; a statement run after that would commit on its own, outside the write.
  if (inside_write_ != nullptr && *inside_write_ && sqlite3_get_autocommit(db_) != 0) {
    throw write_rolled_back();
  }
  const int rc = sqlite3_step(stmt_.get());
  check(rc);
  return rc == SQLITE_ROW;
}

void Statement::run() {
  while (step()) {
  }
}

// sqlite3_reset repeats the error of the last step, which step() has already thrown, so its result
// is not checked. It keeps the bound values; clearing them makes each parameter NULL until bound
// again.
void Statement::reset() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

void Statement::bind_one(int index, std::int64_t value) {
  check(sqlite3_bind_int64(stmt_.get(), index, value));
}

void Statement::bind_one(int index, double value) {
  check(sqlite3_bind_double(stmt_.get(), index, value));
}

void Statement::bind_one(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may end before step().
  check(sqlite3_bind_text64(stmt_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8));
}

void Statement::bind_one(int index, std::nullptr_t) {
  check(sqlite3_bind_null(stmt_.get(), index));
}

std::int64_t Statement::int64(int column) const {
  return sqlite3_column_int64(stmt_.get(), column);
}

double Statement::real(int column) const { return sqlite3_column_double(stmt_.get(), column); }

std::optional<double> Statement::optional_real(int column) const {
  // Asked first, since sqlite3_column_double turns NULL into 0.0.
  if (sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL) return std::nullopt;
  return real(column);
}

std::string Statement::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
  // Asked after the text, whose call may convert the value: the integer 42 then counts 2 bytes.
  const int size = sqlite3_column_bytes(stmt_.get(), column);
  return data == nullptr ? std::string{} : std::string(data, static_cast<size_t>(size));
}

}  // namespace tallyforge
