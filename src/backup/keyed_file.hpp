#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/keyed_database.hpp"

namespace tallyforge::backup {

// Asked between the small steps of long work; false stops the work.
using KeepGoing = std::function<bool()>;

// Work stopped because its KeepGoing answered false.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("cut short") {}
};

// How thoroughly a store file is checked. Quick reads every page and row (SQLite's
// quick_check); Full also checks every index against its table (integrity_check), which
// takes a few times as long on a large store.
enum class Check { Quick, Full };

// Why the file is not a sound store for this passphrase: SQLite's own message when it
// does not open with it ("file is not a database"), the check's first complaint, or
// that it holds no store tables. Empty when it is sound. Throws Cancelled.
std::string store_file_problem(const std::filesystem::path& file, std::string_view passphrase,
                               Check check, const KeepGoing& keep_going);

}  // namespace tallyforge::backup
