// The backup commands of the program, run as the shop keeper runs them: --restore and
// --list-backups; and a process killed in the middle of a snapshot.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include "backup/backups.hpp"
#include "backup/snapshot.hpp"
#include "platform/instance_lock.hpp"
#include "startup/startup.hpp"
#include "store/store.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge::backup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPassphrase = "restore-test passphrase";
// Answers true each time it is asked, so snapshots and checks are never told to stop early.
const KeepGoing kAlways = [] { return true; };

// Binary mode keeps the comparison byte for byte. A file that cannot be opened gives an empty
// string.
std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The status is optional, so comparing it with an expected number also fails when there is no exit
// status.
struct Outcome {
  std::optional<int> status;
  std::string out;
  std::string err;
};

// A program home in a temporary folder: the store lies in data/tallyforge.
class BackupCommands : public ::testing::Test {
 protected:
  fs::path store_file() const { return dir_ / "data/tallyforge/Database.db"; }
  fs::path backups() const { return dir_ / "data/tallyforge/backups"; }
  const testing::TempDir& dir() const { return dir_; }

  // Uses the passphrase that program() hands to the executable, so both can read the same store.
  // The caller owns the App and closes it by leaving the scope, which the tests do before they run
  // the executable.
  std::unique_ptr<App> open_app() {
    Settings settings;
    settings.passphrase = kPassphrase;
    fs::create_directories(store_file().parent_path());
    return std::make_unique<App>(open_store(store_file(), settings, dir_ / "config"));
  }

  // Every round is a sale of its own, so the number of rows in sales grows by count.
  static void sell(App& app, int count) {
    for (int i = 0; i < count; ++i) app.ProcessSale({{1, "Bread", 1, 10, 15}}, 0);
  }

  // Opening with kPassphrase also shows that the file is still readable with the test's key. The
  // -1 for a missing row can match no real count.
  std::int64_t sales_in(const fs::path& file) const {
    Store store(file, kPassphrase);
    auto c = store.connect();
    auto s = c->prepare("SELECT count(*) FROM sales");
    return s.step() ? s.int64(0) : -1;
  }

  // Runs the real executable in an isolated environment rooted in the temporary folder. The extra
  // variables are set last, so they can override the passphrase too. Output is collected after the
  // wait, when the run has had its time to finish.
  Outcome program(const std::vector<std::string>& args,
                  std::map<std::string, std::string> extra = {}) const {
    auto env = testing::isolated_env(dir_.path());
    env["TALLYFORGE_PASSPHRASE"] = kPassphrase;
    for (auto& [k, v] : extra) env[k] = v;
    std::vector<std::string> argv{TALLYFORGE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    testing::Process p(argv, env, dir_.path(), dir_.path());
    Outcome run;
    run.status = p.wait(60s);
    run.out = p.out();
    run.err = p.err();
    return run;
  }

  // Finds the stores that a restore has set aside, by their name prefix. The store's folder must
  // exist, or the iterator throws.
  std::vector<fs::path> kept_stores() const {
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(store_file().parent_path())) {
      if (e.path().filename().string().starts_with("Database.db.before-restore-")) {
        kept.push_back(e.path());
      }
    }
    return kept;
  }

 private:
  // The test framework builds a new fixture for each test, so no store or backup carries over from
  // one to the next.
  testing::TempDir dir_;
};

// The store holds 5 sales when the restore starts and the backup 3, so the count afterwards tells
// which of the two is in place.
TEST_F(BackupCommands, RestoreBringsBackExactlyTheSnapshotAndKeepsTheStoreItReplaced) {
  {
    auto app = open_app();
    sell(*app, 3);
    write_snapshot(app->store(), kPassphrase, dir() / "backup.db", kAlways);
    sell(*app, 2);
  }
  // Read after the App has closed, so that closing it cannot change the file between this reading
  // and the restore.
  const std::string before = bytes_of(store_file());
  const Outcome run = program({"--restore", (dir() / "backup.db").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Restored "), std::string::npos) << run.out;
  // Compared inside EXPECT_TRUE, so a failure does not print two whole binary files.
  EXPECT_TRUE(bytes_of(store_file()) == bytes_of(dir() / "backup.db"));
  EXPECT_EQ(sales_in(store_file()), 3);
  const auto kept = kept_stores();
  ASSERT_EQ(kept.size(), 1U);
  EXPECT_TRUE(std::regex_match(kept[0].filename().string(),
                               std::regex(R"(Database\.db\.before-restore-\d{8}-\d{6})")));
  EXPECT_TRUE(bytes_of(kept[0]) == before);
  EXPECT_NE(run.out.find(kept[0].string()), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(fs::path(store_file()).concat(".restoring")));
  // Each find gives npos when the passphrase is absent, and the unsigned sum wraps to the same
  // value as 2 * npos. A hit in either stream gives a different sum, so one check covers both.
  EXPECT_EQ(run.out.find(kPassphrase) + run.err.find(kPassphrase), 2 * std::string::npos);
}

// Each case builds one unfit file and names the reason the program must give. The store, its
// folder and the absence of a leftover are checked after every case, so a refusal that had already
// touched something would show up under that case's name.
TEST_F(BackupCommands, RestoreRefusesWhatIsNotASoundBackupOfThisStoreAndChangesNothing) {
  {
    auto app = open_app();
    sell(*app, 2);
  }
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"garbage",
       [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(9000, '#'); },
       "file is not a database"},
      {"plain sqlite",
       [](const fs::path& f) {
         // A valid but unencrypted database. Read with a key it is as unreadable as garbage, hence
         // the same reason as in the case above.
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE sales (id INTEGER)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "file is not a database"},
      {"another passphrase",
       [](const fs::path& f) {
         // A complete store under a different key. A wrong key cannot be told from a damaged file,
         // so the reason is again the same. It gets its own config folder to stay apart from the
         // tested one.
         Settings other;
         other.passphrase = "another passphrase";
         open_store(f, other, f.parent_path() / "other-config");
       },
       "file is not a database"},
      {"no store in it",
       [](const fs::path& f) {
         // The key is right here, so the file opens and the refusal has to come from looking at
         // its contents.
         Store keyed(f, kPassphrase);
         keyed.connect()->exec("CREATE TABLE notes (x)");
       },
       "it holds no tallyforge store"},
      {"missing", [](const fs::path&) {}, "No such file or directory"},
  };
  const std::string before = bytes_of(store_file());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir() / (std::string(c.name) + ".db");
    c.make(file);
    const Outcome run = program({"--restore", file.string()});
    EXPECT_EQ(run.status, 1);
    // The pattern must match the whole of the error output, so an extra line fails the test. The
    // time varies and is matched by shape. The path is escaped first, turning ".db" into "\.db",
    // so that its characters stand for themselves.
    const std::regex line(
        R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} Restore refused: )" +
        std::regex_replace(file.string(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + ": " +
        c.reason + "\n");
    EXPECT_TRUE(std::regex_match(run.err, line)) << run.err;
    EXPECT_TRUE(bytes_of(store_file()) == before);
    EXPECT_TRUE(kept_stores().empty());
    EXPECT_FALSE(fs::exists(fs::path(store_file()).concat(".restoring")));
    EXPECT_EQ(run.err.find(kPassphrase), std::string::npos);
  }
}

// The backup is sound and holds one sale fewer than the store, so the lock is the one reason to
// refuse, and a restore that went ahead would change the bytes.
TEST_F(BackupCommands, RestoreRefusesWhileTheProgramHoldsTheStore) {
  {
    auto app = open_app();
    sell(*app, 1);
    write_snapshot(app->store(), kPassphrase, dir() / "backup.db", kAlways);
    sell(*app, 1);
  }
  const std::string before = bytes_of(store_file());
  // The test process plays the running program by holding the lock on the store's folder. The
  // variable has to live until the executable has finished.
  const auto running = platform::InstanceLock::try_acquire(store_file().parent_path());
  ASSERT_TRUE(running);
  const Outcome run = program({"--restore", (dir() / "backup.db").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Restore refused: tallyforge is running with the store in " +
                         store_file().parent_path().string() + "; close it first\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(bytes_of(store_file()) == before);
  EXPECT_TRUE(kept_stores().empty());
}

TEST_F(BackupCommands, RestoreWithoutAFileIsAUsageError) {
  const Outcome run = program({"--restore"});
  // Status 2 sets a wrong command line apart from a refused restore, which ends with 1.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("Usage: tallyforge"), std::string::npos) << run.err;
}

// The snapshot on the stick falls between the two in the backups folder, so the expected order
// needs one sort over both folders. The files hold filler, so the list has to come from names and
// sizes without opening a store.
TEST_F(BackupCommands, ListShowsTheSnapshotsOfBothFoldersNewestFirst) {
  fs::create_directories(backups());
  fs::create_directories(dir() / "stick");
  // 3 * 1024 * 1024 bytes must print as 3.0, which fixes the unit: with a million bytes to the MB
  // it would be 3.1.
  std::ofstream(backups() / "Database-20260301-080000.db") << std::string(3 * 1024 * 1024, 'x');
  std::ofstream(backups() / "Database-20260302-201500.db") << "x";
  // Dated later than all the others, so it would head the list if partial files were shown.
  std::ofstream(backups() / "Database-20260303-080000.db.partial") << "x";
  std::ofstream(backups() / "notes.txt") << "x";
  std::ofstream(dir() / "stick/Database-20260302-080000.db") << "x";
  const Outcome run =
      program({"--list-backups"}, {{"TALLYFORGE_BACKUP_DIR", (dir() / "stick").string()}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "2026-03-02 20:15:00       0.0 MB  " +
                         (backups() / "Database-20260302-201500.db").string() +
                         "\n2026-03-02 08:00:00       0.0 MB  " +
                         (dir() / "stick/Database-20260302-080000.db").string() +
                         "\n2026-03-01 08:00:00       3.0 MB  " +
                         (backups() / "Database-20260301-080000.db").string() + "\n");

  // The folder is now missing altogether, not just empty, and the second run names no extra
  // folder.
  fs::remove_all(backups());
  const Outcome empty = program({"--list-backups"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "No backups in " + backups().string() + "\n");
}

// Killed at random moments while it takes one snapshot after the other: whatever stands
// under a backup's name is a whole, sound backup, and the store still opens.
TEST_F(BackupCommands, AProcessKilledDuringASnapshotLeavesNoHalfBackupAndASoundStore) {
  {
    auto app = open_app();
    sell(*app, 200);
  }
  // The fixed seed repeats the same delays on every run, though where in its work the writer is
  // hit still varies.
  std::mt19937 random(7);
  auto env = testing::isolated_env(dir().path());
  env["TALLYFORGE_PASSPHRASE"] = kPassphrase;
  int partial_left = 0;
  for (int round = 0; round < 6; ++round) {
    {
      testing::Process writer({BACKUP_WRITER, store_file().string(), backups().string()}, env,
                              dir().path(), dir().path());
      // Waiting for the first output makes sure the writer is at work before the delay of 100 to
      // 999 ms begins.
      ASSERT_TRUE(writer.wait_for_output("snapshot", 30s));
      std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 900));
    }  // killed here
    for (const auto& e : fs::directory_iterator(backups())) {
      const std::string name = e.path().filename().string();
      // An unfinished file is allowed as long as its name says so. Whatever else lies in the
      // folder must have a proper snapshot name and pass the full check, where an empty string
      // means no problem.
      if (is_partial_snapshot_name(name)) {
        ++partial_left;
        continue;
      }
      ASSERT_TRUE(parse_snapshot_name(name)) << name;
      EXPECT_EQ(store_file_problem(e.path(), kPassphrase, Check::Full, kAlways), "") << name;
    }
    // Checked after every kill, because the writer was working from this store when it died.
    EXPECT_EQ(store_file_problem(store_file(), kPassphrase, Check::Full, kAlways), "");
  }
  // The next backup sweeps away what a killed one left.
  ::testing::internal::CaptureStderr();
  Store store(store_file(), kPassphrase);
  EXPECT_TRUE(back_up(store, {store_file(), kPassphrase, backups(), {}}, kAlways));
  ::testing::internal::GetCapturedStderr();
  for (const auto& e : fs::directory_iterator(backups())) {
    EXPECT_FALSE(is_partial_snapshot_name(e.path().filename().string()));
  }
  // Recorded and not asserted, since the number depends on timing and may be zero. It adds up what
  // each round finds, so a file still there in the next round counts again.
  RecordProperty("partial_files_left_by_kills", partial_left);
}

}  // namespace
}  // namespace tallyforge::backup
