/*
 * Carries out the command line's backup commands, listing the snapshots or restoring one, and
 * returns the process's exit status. Both work from a plan derived from the store's path and the
 * settings. A restore holds the store folder's lock while the file is replaced, and a refusal
 * becomes a log line and status 1.
 */
#include "backup/commands.hpp"

#include <array>
#include <cstdio>
#include <iostream>
#include <system_error>

#include "backup/restore.hpp"
#include "log.hpp"
#include "platform/clock.hpp"
#include "platform/instance_lock.hpp"

namespace tallyforge::backup {
namespace {

namespace fs = std::filesystem;

std::string describe(const BackupFile& backup) {
  const SnapshotTime& t = backup.time;
  std::array<char, 64> text{};
  // snprintf returns the length the full text needs, so the result must stay below the buffer's 64
  // characters for the string built from it to be valid. A size of 5242880 bytes prints as 5.0.
  const int n = std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %02d:%02d:%02d  %8.1f MB  ",
                              t.year, t.month, t.day, t.hour, t.minute, t.second,
                              static_cast<double>(backup.size) / (1024.0 * 1024.0));
  return std::string(text.data(), static_cast<std::size_t>(n)) + backup.path.string();
}

int list_command(const BackupPlan& plan) {
  std::vector<fs::path> folders{plan.main_folder};
  if (!plan.extra_folder.empty()) folders.push_back(plan.extra_folder);
  const auto backups = list_backups(folders);
  // Finding no backups is an answer, not a failure: the message names the folders searched and the
  // status is still 0.
  if (backups.empty()) {
    std::string where = plan.main_folder.string();
    if (!plan.extra_folder.empty()) where += " or " + plan.extra_folder.string();
    std::cout << "No backups in " << where << std::endl;
  }
  for (const auto& backup : backups) std::cout << describe(backup) << '\n';
  std::cout.flush();
  return 0;
}

int restore_command(const fs::path& file, const BackupPlan& plan) {
  // Without the passphrase no backup can be checked, and none could be read afterwards.
  if (plan.passphrase.empty()) {
    log_line(
        "Restore refused: no store passphrase is set (TALLYFORGE_PASSPHRASE or \"passphrase\" in "
        "settings.json)");
    return 1;
  }
  const fs::path folder = plan.store_file.parent_path();
  try {
    // Held until the backup is in place: no program may open the store meanwhile.
    const auto owner = platform::InstanceLock::try_acquire(folder);
    // Thrown rather than returned, so that a held lock is reported by the same handler as a
    // refusal from restore_store.
    if (!owner) {
      throw RestoreRefused("tallyforge is running with the store in " + folder.string() +
                           "; close it first");
    }
    const fs::path kept = restore_store(file, plan.store_file, plan.passphrase,
                                        snapshot_time(platform::local_time(std::time(nullptr))));
    std::cout << "Restored " << file.string() << " as " << plan.store_file.string();
    // An empty path means there is no replaced store to report.
    if (!kept.empty()) std::cout << "; the store it replaced is kept as " << kept.string();
    std::cout << std::endl;
    return 0;
  } catch (const RestoreRefused& e) {
    log_line(std::string("Restore refused: ") + e.what());
    return 1;
  } catch (const std::system_error& e) {
    // Other exception types are not caught here and pass to the caller of run_command.
    log_line("Restore refused: " + folder.string() + ": " + e.code().message());
    return 1;
  }
}

}  // namespace

BackupPlan backup_plan(const fs::path& store_file, const Settings& settings) {
  // The settings hold UTF-8; on Windows a path made from a narrow text would read it in
  // the ANSI code page.
  const std::string& extra = settings.backup_dir;
  // The values follow the order of BackupPlan's fields. An unset backup_dir gives an empty path,
  // which list_command takes as no second folder.
  return {store_file, settings.passphrase, store_file.parent_path() / "backups",
          fs::path(std::u8string(extra.begin(), extra.end()))};
}

int run_command(const Command& command, const BackupPlan& plan) {
  return command.kind == Command::Kind::Restore ? restore_command(command.file, plan)
                                                : list_command(plan);
}

}  // namespace tallyforge::backup
