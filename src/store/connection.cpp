#include "store/connection.hpp"

#include "store/store_error.hpp"

namespace tallyforge {

std::unique_ptr<Connection> Connection::open(const std::filesystem::path& file,
                                             std::string_view passphrase, Missing missing) {
  const int create = missing == Missing::Create ? SQLITE_OPEN_CREATE : 0;
  std::unique_ptr<Connection> connection(new Connection(
      open_keyed(file, passphrase, SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_FULLMUTEX)));
  // EXTRA syncs the folder once the journal is removed at a commit. Without it a power
  // cut soon after a sale can bring the journal back, and the next start undoes the sale.
  connection->exec("PRAGMA locking_mode = NORMAL; PRAGMA synchronous = EXTRA;");
  return connection;
}

void Connection::exec(const char* sql) {
  const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw statement_error(db_.get(), rc);
}

}  // namespace tallyforge
