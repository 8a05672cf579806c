#include "backup/snapshot.hpp"

#include <stdexcept>
#include <system_error>

#include "backup/partial_file.hpp"
#include "backup/same_content.hpp"
#include "backup/snapshot_name.hpp"
#include "platform/files.hpp"
#include "store/keyed_database.hpp"
#include "store/statement.hpp"
#include "store/store_error.hpp"

namespace tallyforge::backup {
namespace {

namespace fs = std::filesystem;

// Pages copied under one read lock. A sale that wants to commit meanwhile waits for
// the step to end, so a step must stay within a few milliseconds.
constexpr int kPagesPerStep = 32;

struct FinishBackup {
  void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};

// SQLite's online backup, a few pages at a time. Each step takes the store's read lock
// only for itself; a commit by anyone else between two steps makes SQLite start the
// copy again from the first page, so what is finally copied is one committed state,
// never a mix of two.
void copy_pages(sqlite3* source, sqlite3* copy, const KeepGoing& keep_going) {
  std::unique_ptr<sqlite3_backup, FinishBackup> backup(
      sqlite3_backup_init(copy, "main", source, "main"));
  if (!backup) throw StoreError(sqlite3_errcode(copy), sqlite3_errmsg(copy));
  int rc = SQLITE_OK;
  while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    if (!keep_going()) throw Cancelled();
    rc = sqlite3_backup_step(backup.get(), kPagesPerStep);
  }
  // Finishing reports a failed step's error on the copy's connection.
  const int finish_rc = sqlite3_backup_finish(backup.release());
  if (rc != SQLITE_DONE || finish_rc != SQLITE_OK) {
    throw StoreError(finish_rc != SQLITE_OK ? finish_rc : rc, sqlite3_errmsg(copy));
  }
}

}  // namespace

bool write_snapshot(const fs::path& store_file, std::string_view passphrase, const fs::path& target,
                    const KeepGoing& keep_going, const fs::path& unchanged_since) {
  PartialFile partial(fs::path(target).concat(kPartialSuffix));
  {
    // Read-write without create: a store that is gone must not come back empty. Both keys
    // are derived ahead: the copy's first write and the store's first read both happen
    // under the store's read lock.
    const Database source = open_keyed_ahead(store_file, passphrase, SQLITE_OPEN_READWRITE);
    const Database copy =
        open_keyed_ahead(partial.path(), passphrase, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // An unfinished copy is thrown away whole, so it needs no journal; it is synced once,
    // when it is complete.
    Statement(copy.get(), "PRAGMA journal_mode = OFF").run();
    Statement(copy.get(), "PRAGMA synchronous = OFF").run();
    copy_pages(source.get(), copy.get(), keep_going);
    if (!unchanged_since.empty() &&
        same_content(copy.get(), unchanged_since, passphrase, keep_going)) {
      return false;
    }
  }
  // The quick check: the copy is page for page a committed state of the store, so what
  // matters is that it decrypts with the passphrase and reads whole; the full check
  // would take a closing snapshot of a large store past its time.
  if (const auto problem = store_file_problem(partial.path(), passphrase, Check::Quick, keep_going);
      !problem.empty()) {
    throw std::runtime_error("the copy of the store fails its check: " + problem);
  }
  if (!platform::publish_file(partial.path(), target)) {
    throw std::system_error(errno, std::generic_category(), target.string());
  }
  partial.published();
  return true;
}

}  // namespace tallyforge::backup
