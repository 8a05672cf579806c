#include "store/store.hpp"

#include <stdexcept>

#include "store/store_copy.hpp"

namespace tallyforge {

Store::Store(std::filesystem::path file, std::string passphrase)
    : file_(std::move(file)), passphrase_(std::move(passphrase)) {
  // An encrypted store without a key would silently be a plain file.
  if (passphrase_.empty()) throw std::invalid_argument("the store passphrase is empty");
  const int rc = sqlite3_initialize();
  if (rc != SQLITE_OK) throw StoreError(rc, sqlite3_errstr(rc));
}

Store::Lease Store::connect() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return {*this, std::move(connection)};
    }
  }
  // A new connection reads the schema under a shared lock of the file while it derives
  // its key. Outside the writers' queue it polled against their commits, and a steady
  // stream of sales could starve it past the busy time-out ("database is locked").
  std::unique_ptr<Connection> connection;
  {
    WriteTurn turn(&writers_);
    connection = Connection::open(file_, passphrase_);
  }
  connection->set_writers(&writers_);
  opened_.fetch_add(1);
  return {*this, std::move(connection)};
}

// The writer runs in the turn already, so its transactions take none of their own.
Connection& Store::writer() {
  if (!writer_) {
    writer_ = Connection::open(file_, passphrase_, Connection::Missing::Fail);
    opened_.fetch_add(1);
  }
  return *writer_;
}

void Store::after_failed_write(const StoreError* error) {
  const bool io_error = error != nullptr && (error->code() & 0xff) == SQLITE_IOERR;
  if (!writer_ || (!io_error && !writer_->in_transaction())) return;
  // A copy reading from the writer lets go of it before it closes.
  for (StoreCopy* copy : copies_) copy->let_go();
  writer_.reset();
}

void Store::give_back(std::unique_ptr<Connection> connection) {
  // A connection still inside a transaction would carry it into the next lease.
  if (connection->in_transaction()) {
    try {
      connection->exec("ROLLBACK");
    } catch (const StoreError&) {
      return;
    }
  }
  std::lock_guard lock(mutex_);
  if (idle_.size() < kConnections) idle_.push_back(std::move(connection));
}

Store::Lease::~Lease() {
  if (connection_) store_->give_back(std::move(connection_));
}

}  // namespace tallyforge
