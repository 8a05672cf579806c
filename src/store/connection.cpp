#include "store/connection.hpp"

#include <chrono>
#include <thread>

#include "store/store_error.hpp"
#include "store/utf8_path.hpp"

namespace tallyforge {
namespace {

constexpr int kBusyTimeoutMs = 5000;

// Waits for a lock up to kBusyTimeoutMs, trying again every millisecond. SQLite's own
// handler backs off to sleeps of 100 ms, so a sale that met a backup's step of a
// millisecond would wait for the sleep rather than for the step. A wait runs within one
// statement on one thread, so the thread keeps when it began.
int wait_for_lock(void*, int tries_so_far) {
  using Clock = std::chrono::steady_clock;
  thread_local Clock::time_point began;
  const auto now = Clock::now();
  if (tries_so_far == 0) began = now;
  if (now - began >= std::chrono::milliseconds(kBusyTimeoutMs)) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const std::filesystem::path& file,
                                             std::string_view passphrase) {
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  const int rc = sqlite3_open_v2(utf8_path(file).c_str(), &raw, flags, nullptr);
  std::unique_ptr<Connection> connection(new Connection(raw));
  if (rc != SQLITE_OK) {
    throw StoreError(rc, raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  }
  sqlite3_busy_handler(raw, wait_for_lock, nullptr);
  // The key call takes the passphrase as bytes, so no quoting of it ever reaches SQL.
  const int key_rc =
      sqlite3_key_v2(raw, "main", passphrase.data(), static_cast<int>(passphrase.size()));
  if (key_rc != SQLITE_OK) throw StoreError(key_rc, sqlite3_errmsg(raw));
  // EXTRA syncs the folder once the journal is removed at a commit. Without it a power
  // cut soon after a sale can bring the journal back, and the next start undoes the sale.
  connection->exec("PRAGMA locking_mode = NORMAL; PRAGMA synchronous = EXTRA;");
  return connection;
}

void Connection::exec(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string text = message != nullptr ? message : sqlite3_errmsg(db_.get());
    sqlite3_free(message);
    throw StoreError(rc, text);
  }
}

}  // namespace tallyforge
