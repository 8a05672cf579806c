#pragma once

#include <filesystem>
#include <string_view>

#include "backup/keyed_file.hpp"

namespace tallyforge::backup {

// Writes a consistent copy of the store at store_file to `target` while the program
// goes on using the store. The copy is a complete SQLCipher store keyed with the same
// passphrase, checked (it opens, passes the integrity check) before it takes its name:
// until then it is written under the name with kPartialSuffix, and removed when
// anything fails. Throws StoreError, std::runtime_error, or Cancelled when keep_going
// turns false.
void write_snapshot(const std::filesystem::path& store_file, std::string_view passphrase,
                    const std::filesystem::path& target, const KeepGoing& keep_going);

}  // namespace tallyforge::backup
