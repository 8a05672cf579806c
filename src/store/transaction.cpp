#include "store/transaction.hpp"

#include "store/store_error.hpp"

namespace tallyforge {

Transaction::Transaction(Connection& connection, Kind kind) : connection_(connection) {
  if (kind == Kind::Immediate) turn_.emplace(connection.writers());
  connection_.exec(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    connection_.exec("ROLLBACK");
  } catch (const StoreError&) {
    // SQLite may already have rolled back after the failure that brought us here.
  }
}

void Transaction::commit() {
  connection_.exec("COMMIT");
  open_ = false;
  turn_.reset();
}

}  // namespace tallyforge
