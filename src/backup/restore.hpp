#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "backup/snapshot_name.hpp"

namespace tallyforge::backup {

// A restore that was not done; what() says why. Nothing was changed.
class RestoreRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Puts a copy of the backup in place of the store, once the copy has been found to
// open with the passphrase and to pass the integrity check. The store that it replaces
// keeps its content under "<store>.before-restore-YYYYMMDD-HHMMSS" (time `now`); at no
// moment is there no file under the store's name. The caller makes sure that no program
// has the store open. Returns the kept store's path, or an empty path when there was no
// store. Throws RestoreRefused.
std::filesystem::path restore_store(const std::filesystem::path& backup,
                                    const std::filesystem::path& store_file,
                                    std::string_view passphrase, const SnapshotTime& now);

}  // namespace tallyforge::backup
