/*
 * Tests a store file in stages, each ending the work at its first failure: it is opened read-only
 * with its passphrase, SQLite checks it, and its expected tables are counted. The caller's
 * KeepGoing is asked from inside SQLite's running statements, and its refusal comes back as an
 * interrupt that is rethrown as Cancelled.
 */
#include "backup/keyed_file.hpp"

#include "store/statement.hpp"
#include "store/store_error.hpp"

namespace tallyforge::backup {
namespace {

// How many virtual machine steps the integrity check runs between two questions.
constexpr int kStepsBetweenQuestions = 10000;

int ask_keep_going(void* keep_going) {
  // SQLite interrupts the running statement on a nonzero return, so a false answer maps to 1.
  return (*static_cast<const KeepGoing*>(keep_going))() ? 0 : 1;
}

}  // namespace

std::string store_file_problem(const std::filesystem::path& file, std::string_view passphrase,
                               Check check, const KeepGoing& keep_going) {
  try {
    const Database db = open_keyed(file, passphrase, SQLITE_OPEN_READONLY);
    sqlite3_progress_handler(db.get(), kStepsBetweenQuestions, ask_keep_going,
                             const_cast<KeepGoing*>(&keep_going));
    Statement verdict(db.get(),
                      check == Check::Full ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)");
    if (verdict.step() && verdict.text(0) != "ok") {
      return "integrity check failed: " + verdict.text(0);
    }
    Statement tables(
        db.get(), "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (?, ?, ?)");
    // Table names are unique within a schema, so a count of 3 means that all three exist.
    tables.bind("products", "sales", "clients");
    if (!tables.step() || tables.int64(0) != 3) return "it holds no tallyforge store";
    return {};
  } catch (const StoreError& e) {
    if (e.code() == SQLITE_INTERRUPT) throw Cancelled();
    return e.what();
  }
}

}  // namespace tallyforge::backup
