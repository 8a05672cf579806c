#include "backup/snapshot.hpp"

#include <stdexcept>
#include <system_error>

#include "backup/partial_file.hpp"
#include "backup/same_content.hpp"
#include "backup/snapshot_name.hpp"
#include "platform/files.hpp"
#include "store/keyed_database.hpp"
#include "store/statement.hpp"
#include "store/store_copy.hpp"

namespace tallyforge::backup {
namespace {

namespace fs = std::filesystem;

// Pages copied in one step, in the write turn and under the store's read lock: a sale
// that wants to commit meanwhile waits for the step to end, so a step must stay within
// a few milliseconds.
constexpr int kPagesPerStep = 32;

// The copy goes to disk every so many steps (2 MiB), between two steps. Synced only once
// whole, a large store's copy went to disk in one burst, and a sale committing meanwhile
// waited a few hundred milliseconds for its own sync behind it.
constexpr int kStepsPerSync = 16;

}  // namespace

bool write_snapshot(Store& store, std::string_view passphrase, const fs::path& target,
                    const KeepGoing& keep_going, const fs::path& unchanged_since) {
  PartialFile partial(fs::path(target).concat(kPartialSuffix));
  {
    // The copy's key is derived ahead: its first write happens in a step, in the write turn.
    const Database copy =
        open_keyed_ahead(partial.path(), passphrase, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // An unfinished copy is thrown away whole, so it needs no journal, nor syncs of its
    // own. A small cache hands its pages to the system as they come, for the syncs below.
    Statement(copy.get(), "PRAGMA journal_mode = OFF").run();
    Statement(copy.get(), "PRAGMA synchronous = OFF").run();
    Statement(copy.get(), "PRAGMA cache_size = 64").run();
    {
      // Ends before the copy's connection closes: the writer's commits write into it.
      StoreCopy pages(store, copy.get());
      for (int step = 1;; ++step) {
        if (!keep_going()) throw Cancelled();
        if (pages.step(kPagesPerStep)) break;
        if (step % kStepsPerSync == 0 && !platform::sync_file(partial.path())) {
          throw std::system_error(errno, std::generic_category(), partial.path().string());
        }
      }
    }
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
