#include "backup/backups.hpp"

#include <algorithm>
#include <system_error>

#include "backup/partial_file.hpp"
#include "backup/rotation.hpp"
#include "backup/snapshot.hpp"
#include "log.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"

namespace tallyforge::backup {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> file_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

// Snapshots left unfinished by a process that died while writing them. Only one
// program owns the store, so none of them is still being written.
void remove_partial_snapshots(const fs::path& folder) {
  for (const auto& name : file_names(folder)) {
    std::error_code ignored;
    if (is_partial_snapshot_name(name)) fs::remove(folder / name, ignored);
  }
}

void remove_snapshots(const fs::path& folder, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    std::error_code error;
    if (!fs::remove(folder / name, error) && error) {
      log_line("Backup not removed: " + (folder / name).string() + ": " + error.message());
    }
  }
}

std::vector<SnapshotFile> files_with_sizes(const fs::path& folder) {
  std::vector<SnapshotFile> files;
  for (auto& name : file_names(folder)) {
    std::error_code error;
    const auto size = fs::file_size(folder / name, error);
    if (!error) files.push_back({std::move(name), size});
  }
  return files;
}

// A copy of the finished snapshot, published the same way as the snapshot itself.
void copy_snapshot(const fs::path& snapshot, const fs::path& target) {
  PartialFile partial(fs::path(target).concat(kPartialSuffix));
  if (!platform::copy_file(snapshot, partial.path()) ||
      !platform::publish_file(partial.path(), target)) {
    throw std::system_error(errno, std::generic_category(), target.string());
  }
  partial.published();
}

// Why a folder took no copy, in words that say what to do about it.
std::string why(const std::error_code& error) {
  return error == std::errc::no_space_on_device ? "the disk is full" : error.message();
}

// The newest snapshot in the folder; empty when it holds none.
fs::path newest_snapshot(const fs::path& folder) {
  std::string newest;
  for (const auto& name : file_names(folder)) {
    if (parse_snapshot_name(name) && name > newest) newest = name;
  }
  return newest.empty() ? fs::path() : folder / newest;
}

// Whether the extra folder can take a copy; logs why not.
bool extra_folder_ready(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return true;
  log_line("Backup skipped: " + folder.string() + ": no such folder");
  return false;
}

}  // namespace

bool back_up(Store& store, const BackupPlan& plan, const KeepGoing& keep_going) {
  const SnapshotTime now = snapshot_time(platform::local_time(std::time(nullptr)));
  fs::path snapshot = plan.main_folder / snapshot_name(now);
  try {
    fs::create_directories(plan.main_folder);
    remove_partial_snapshots(plan.main_folder);
    const fs::path newest = newest_snapshot(plan.main_folder);
    if (write_snapshot(store, plan.passphrase, snapshot, keep_going, newest)) {
      log_line("Backup written: " + snapshot.string());
      rotate_backups(plan.main_folder, now, snapshot.filename().string());
    } else {
      log_line("Backup skipped: the store has not changed since " + newest.string());
      // The newest copy stands for this one, also for a second folder that lacks it.
      snapshot = newest;
    }
  } catch (const Cancelled&) {
    log_line("Backup cut short and discarded: " + snapshot.string());
    return false;
  } catch (const std::exception& e) {
    log_line(std::string("Backup failed: ") + e.what());
    return false;
  }

  if (plan.extra_folder.empty() || !extra_folder_ready(plan.extra_folder)) return true;
  const fs::path copy = plan.extra_folder / snapshot.filename();
  if (fs::exists(copy)) return true;
  try {
    remove_partial_snapshots(plan.extra_folder);
    copy_snapshot(snapshot, copy);
  } catch (const std::system_error& e) {
    log_line("Backup skipped: " + plan.extra_folder.string() + ": " + why(e.code()));
    return true;
  }
  log_line("Backup written: " + copy.string());
  rotate_backups(plan.extra_folder, now, copy.filename().string());
  return true;
}

void rotate_backups(const fs::path& folder, const SnapshotTime& now, const std::string& newest) {
  remove_snapshots(folder, snapshots_to_delete(file_names(folder), now));
  remove_snapshots(folder, snapshots_over_size_bound(files_with_sizes(folder), newest));
}

std::vector<BackupFile> list_backups(const std::vector<fs::path>& folders) {
  std::vector<BackupFile> found;
  for (const auto& folder : folders) {
    for (const auto& name : file_names(folder)) {
      const auto time = parse_snapshot_name(name);
      std::error_code error;
      const auto size = fs::file_size(folder / name, error);
      if (time && !error) found.push_back({folder / name, *time, size});
    }
  }
  // Newest first (the names sort by time); one snapshot's copies stay in the order of
  // their folders.
  std::stable_sort(found.begin(), found.end(), [](const BackupFile& a, const BackupFile& b) {
    return a.path.filename() > b.path.filename();
  });
  return found;
}

}  // namespace tallyforge::backup
