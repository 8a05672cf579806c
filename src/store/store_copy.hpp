#pragma once

#include <sqlite3.h>

#include "store/store.hpp"

namespace tallyforge {

// A copy of the store into another open database (SQLite's online backup), read through
// the store's writer connection a few pages at a time. Each step runs in the write turn,
// between two writes, and holds up a sale only for its own few pages. A write through
// the writer also brings the pages already copied up to date, so this process's writes
// never make the copy start again, and the finished copy is the store as committed when
// its last step ran. A write made through any other connection (another process, or a
// pooled connection) makes it start again from the first page.
class StoreCopy {
 public:
  // Nothing else may use `destination` until the copy is gone.
  StoreCopy(Store& store, sqlite3* destination);
  ~StoreCopy();
  StoreCopy(const StoreCopy&) = delete;
  StoreCopy& operator=(const StoreCopy&) = delete;

  // Copies up to `pages` more pages; true once the copy is complete and committed in the
  // destination. Throws StoreError, also once the copy was given up.
  bool step(int pages);

 private:
  friend class Store;
  // The store is about to close its writer after a failed write: a copy under way lets go
  // of it and is given up, as the pages it has written cannot be taken back. Runs in the
  // write turn.
  void let_go();

  Store& store_;
  sqlite3* destination_;
  sqlite3_backup* backup_ = nullptr;
  bool given_up_ = false;
};

}  // namespace tallyforge
