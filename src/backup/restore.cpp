#include "backup/restore.hpp"

#include <cstring>
#include <system_error>

#include "backup/keyed_file.hpp"
#include "backup/partial_file.hpp"
#include "platform/files.hpp"

namespace tallyforge::backup {
namespace {

namespace fs = std::filesystem;

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
  return fs::path(file).concat(suffix);
}

[[noreturn]] void refuse_with_errno(const std::string& what) {
  throw RestoreRefused(what + ": " + std::strerror(errno));
}

}  // namespace

fs::path restore_store(const fs::path& backup, const fs::path& store_file,
                       std::string_view passphrase, const SnapshotTime& now) {
  // The copy beside the store is what gets checked and then renamed into place, so a
  // backup on a stick that is pulled meanwhile cannot slip through half read.
  PartialFile incoming(with_suffix(store_file, ".restoring"));
  try {
    fs::copy_file(backup, incoming.path());
  } catch (const fs::filesystem_error& e) {
    throw RestoreRefused(backup.string() + ": " + e.code().message());
  }
  if (const auto problem =
          store_file_problem(incoming.path(), passphrase, Check::Full, [] { return true; });
      !problem.empty()) {
    throw RestoreRefused(backup.string() + ": " + problem);
  }

  std::string stamp = snapshot_name(now);  // Database-YYYYMMDD-HHMMSS.db
  stamp = stamp.substr(stamp.find('-') + 1, 15);
  const fs::path kept = with_suffix(store_file, ".before-restore-" + stamp);
  const fs::path journal = with_suffix(store_file, "-journal");
  const bool had_store = fs::exists(store_file);
  const bool had_journal = fs::exists(journal);
  if (had_store && !platform::link_file(store_file, kept)) {
    refuse_with_errno("cannot keep the store as " + kept.string());
  }
  // A journal left by a write that a crash interrupted belongs to the old store: beside
  // the restored one SQLite would play it back into the wrong file.
  if (had_journal && !platform::rename_file(journal, with_suffix(kept, "-journal"))) {
    platform::remove_file(kept);
    refuse_with_errno("cannot move " + journal.string());
  }
  if (!platform::publish_file(incoming.path(), store_file)) {
    const int error = errno;
    // Undone only while the old store still stands under its name; once the rename is
    // done, the kept copy and its journal must stay where they are.
    std::error_code ignored;
    if (had_store && fs::equivalent(store_file, kept, ignored)) {
      if (had_journal) platform::rename_file(with_suffix(kept, "-journal"), journal);
      platform::remove_file(kept);
    }
    errno = error;
    refuse_with_errno("cannot put the backup in place of " + store_file.string());
  }
  incoming.published();
  return had_store ? kept : fs::path{};
}

}  // namespace tallyforge::backup
