#pragma once

#include <filesystem>

#include "backup/backups.hpp"
#include "settings/settings.hpp"

namespace tallyforge::backup {

// What the command line asks for instead of opening the window.
struct Command {
  enum class Kind { Restore, ListBackups };
  Kind kind;
  std::filesystem::path file;  // the backup to restore
};

// The backup folders of the store at store_file, as the settings name them.
BackupPlan backup_plan(const std::filesystem::path& store_file, const Settings& settings);

// Runs the command; returns the process's exit status.
int run_command(const Command& command, const BackupPlan& plan);

}  // namespace tallyforge::backup
