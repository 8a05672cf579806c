#include "store/transaction.hpp"

#include "store/store_error.hpp"

namespace tallyforge {

Transaction::Transaction(Connection& connection, Kind kind) : connection_(connection) {
  if (kind == Kind::Immediate) turn_.emplace(connection.writers());
  connection_.exec(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  connection_.set_inside_write(kind == Kind::Immediate);
}

Transaction::~Transaction() {
  connection_.set_inside_write(false);
  if (!open_) return;
  try {
    if (connection_.in_transaction()) connection_.exec("ROLLBACK");
  } catch (const StoreError&) {
    // Nothing more to undo: the connection goes back to its pool outside any transaction
    // or is closed there.
  }
}

void Transaction::commit() {
  // A transaction that SQLite rolled back by itself must not look committed.
  if (!connection_.in_transaction()) {
    throw write_rolled_back();
  }
  connection_.exec("COMMIT");
  open_ = false;
  connection_.set_inside_write(false);
  turn_.reset();
}

}  // namespace tallyforge
