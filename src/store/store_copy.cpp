/*
 * Drives one SQLite backup in slices, each under the store's write turn. The constructor registers
 * the copy with the store, so that a writer about to be closed can call let_go() first; a copy cut
 * off that way throws from every later step().
 */
#include "store/store_copy.hpp"

#include <algorithm>
#include <utility>

namespace tallyforge {

StoreCopy::StoreCopy(Store& store, sqlite3* destination)
    : store_(store), destination_(destination) {
  WriteTurn turn(&store_.writers_);
  store_.copies_.push_back(this);
}

StoreCopy::~StoreCopy() {
  WriteTurn turn(&store_.writers_);
  if (backup_ != nullptr) sqlite3_backup_finish(backup_);
  std::erase(store_.copies_, this);
}

// Takes no turn itself: the failed write still holds it, and queueing again would wait forever.
void StoreCopy::let_go() {
  // A copy not yet started loses nothing and can still begin on the next writer.
  if (backup_ == nullptr) return;
  sqlite3_backup_finish(std::exchange(backup_, nullptr));
  given_up_ = true;
}

bool StoreCopy::step(int pages) {
  WriteTurn turn(&store_.writers_);
  if (given_up_) {
    throw StoreError(SQLITE_ABORT, "the copy was given up: a write failed on the disk");
  }
  if (backup_ == nullptr) {
    backup_ = sqlite3_backup_init(destination_, "main", store_.writer().handle(), "main");
    if (backup_ == nullptr) {
      throw StoreError(sqlite3_errcode(destination_), sqlite3_errmsg(destination_));
    }
  }
  const int rc = sqlite3_backup_step(backup_, pages);
  // Busy or locked: another process holds the store's lock for now.
  if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return false;
  // Finishing reports a failed step's error on the destination's connection.
  const int finish_rc = sqlite3_backup_finish(std::exchange(backup_, nullptr));
  // When both calls fail, the code from finishing is the one reported.
  if (rc != SQLITE_DONE || finish_rc != SQLITE_OK) {
    throw StoreError(finish_rc != SQLITE_OK ? finish_rc : rc, sqlite3_errmsg(destination_));
  }
  return true;
}

}  // namespace tallyforge
