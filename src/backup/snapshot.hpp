#pragma once

#include <filesystem>
#include <string_view>

#include "backup/keyed_file.hpp"
#include "store/store.hpp"

namespace tallyforge::backup {

// Writes a consistent copy of the store to `target` while the program goes on using it:
// the copy is read through the store's writer a few pages at a time, between two writes,
// and finishes however often sales commit. It is a complete SQLCipher store keyed with
// the passphrase, checked (it opens, passes the integrity check) before it takes its
// name: until then it is written under the name with kPartialSuffix, and removed when
// anything fails. When `unchanged_since` names an earlier snapshot that holds exactly
// what the copy holds, the copy is thrown away and false returned: a store that did not
// change needs no second copy, which would only push older copies out of the rotation.
// Throws StoreError, std::runtime_error, or Cancelled when keep_going turns false.
bool write_snapshot(Store& store, std::string_view passphrase, const std::filesystem::path& target,
                    const KeepGoing& keep_going, const std::filesystem::path& unchanged_since = {});

}  // namespace tallyforge::backup
