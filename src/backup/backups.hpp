#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backup/keyed_file.hpp"
#include "backup/snapshot_name.hpp"
#include "store/store.hpp"

namespace tallyforge::backup {

// Where the snapshots of one store go.
struct BackupPlan {
  std::filesystem::path store_file;
  std::string passphrase;
  // <app-data>/backups; created when missing.
  std::filesystem::path main_folder;
  // The backup_dir setting, typically a USB stick or a second disk; empty when unset.
  // Never created: a stick that is not plugged in must not turn into a folder on the
  // system disk.
  std::filesystem::path extra_folder;
};

// Takes one snapshot of the store, keyed with plan.passphrase and named after the local
// time now, into the main folder, copies it into the extra folder and then rotates each folder
// that received it. A store that has not changed since the main folder's newest snapshot
// gets no new one; that snapshot is copied into the extra folder when it lacks it. Every
// outcome is a log line; nothing throws. True when the main folder holds a snapshot of
// the store as it is now.
bool back_up(Store& store, const BackupPlan& plan, const KeepGoing& keep_going);

// Deletes the folder's snapshots that the rotation (rotation.hpp) leaves out at `now`, then
// the oldest of the others while they take more than kSizeBoundTimes the size of `newest`,
// the snapshot just written, which stays. Logs each file that cannot be removed.
void rotate_backups(const std::filesystem::path& folder, const SnapshotTime& now,
                    const std::string& newest);

struct BackupFile {
  std::filesystem::path path;
  SnapshotTime time;
  std::uintmax_t size = 0;
};

// The snapshots in the folders, newest first; folders that do not exist hold none.
std::vector<BackupFile> list_backups(const std::vector<std::filesystem::path>& folders);

}  // namespace tallyforge::backup
