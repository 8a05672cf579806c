#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string_view>

#include "backup/keyed_file.hpp"

namespace tallyforge::backup {

// Whether the store open on `copy` holds exactly what the snapshot file `previous`
// holds: the same schema and, table by table, the same rows with the same values. A
// previous snapshot that cannot be opened or read counts as different. Throws Cancelled.
bool same_content(sqlite3* copy, const std::filesystem::path& previous, std::string_view passphrase,
                  const KeepGoing& keep_going);

}  // namespace tallyforge::backup
