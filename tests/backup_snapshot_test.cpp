// Snapshots of a store in use: consistent while sales go on, encrypted with the store's
// passphrase, published whole, copied to a second folder when there is one.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "backup/backups.hpp"
#include "backup/schedule.hpp"
#include "backup/snapshot.hpp"
#include "store/store_error.hpp"
#include "support/app_fixture.hpp"
#include "support/numbered_sales.hpp"

namespace tallyforge::backup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tallyforge::testing::kTestPassphrase;

// A minute from each call, not from the program's start: a whole suite run in one
// process lasts longer than that.
KeepGoing for_a_minute() {
  return [until = std::chrono::steady_clock::now() + 60s] {
    return std::chrono::steady_clock::now() < until;
  };
}

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The finished snapshots only, not a copy still being written under its partial name.
std::vector<std::string> snapshots_in(const fs::path& folder) {
  std::vector<std::string> names = files_in(folder);
  std::erase_if(names, [](const std::string& name) { return !parse_snapshot_name(name); });
  return names;
}

class Snapshot : public testing::AppTest {
 protected:
  fs::path store_file() { return dir_ / "Database.db"; }
  fs::path folder() { return dir_ / "backups"; }

  // The fixture's store lives in a folder of its own; the snapshot is taken from it.
  void SetUp() override {
    dir_ =
        fs::path(text("SELECT file FROM pragma_database_list WHERE name = 'main'")).parent_path();
  }

  const std::vector<SaleItem> kLines{{1, "Bread", 2, 10, 15},
                                     {2, "Milk", 1, 80, 95},
                                     {3, "Sugar", 0.5, 120, 140},
                                     {-1, "X", 1, 0, 50}};

  fs::path dir_;
};

TEST_F(Snapshot, TakenWhileEightThreadsSellHoldsEverySaleCommittedBeforeIt) {
  constexpr int kTills = 8;
  std::atomic<bool> selling{true};
  std::atomic<bool> snapshot_began{false};
  std::atomic<int> sold{0};
  // Per till, the sales whose call returned before the snapshot began, by their mark.
  std::vector<std::vector<std::string>> committed_before(kTills);
  std::vector<std::thread> tills;
  for (int t = 0; t < kTills; ++t) {
    tills.emplace_back([&, t] {
      auto lines = kLines;
      for (int n = 0; selling; ++n) {
        lines[0].name = "till " + std::to_string(t) + " sale " + std::to_string(n);
        try {
          app().ProcessSale(lines, 0);
          ++sold;
          if (!snapshot_began) committed_before[t].push_back(lines[0].name);
        } catch (const std::exception& e) {
          ADD_FAILURE() << "a sale failed: " << e.what();
        }
      }
    });
  }
  while (sold < 80) std::this_thread::sleep_for(1ms);
  const fs::path snapshot = dir_ / "snapshot.db";
  const int sold_before = sold;
  snapshot_began = true;
  // A failure must still stop and join the tills, or the test program ends.
  std::string failure;
  try {
    write_snapshot(app().store(), kTestPassphrase, snapshot, for_a_minute());
  } catch (const std::exception& e) {
    failure = e.what();
  }
  const int sold_after = sold;
  selling = false;
  for (auto& t : tills) t.join();
  ASSERT_EQ(failure, "");
  EXPECT_GT(sold_after, sold_before) << "the tills sold nothing while the snapshot was taken";

  EXPECT_EQ(store_file_problem(snapshot, kTestPassphrase, Check::Full, for_a_minute()), "");
  Store copy(snapshot, kTestPassphrase);
  auto c = copy.connect();
  std::set<std::string> marks;
  for (auto s = c->prepare("SELECT name FROM sale_items"); s.step();) marks.insert(s.text(0));
  std::size_t checked = 0;
  for (const auto& till : committed_before) {
    for (const auto& mark : till) {
      EXPECT_TRUE(marks.contains(mark)) << mark << " is missing from the snapshot";
      ++checked;
    }
  }
  EXPECT_GE(checked, 80U);
  // Every sale in the copy is whole: its four lines came with it.
  auto partial_sales = c->prepare(
      "SELECT count(*) FROM sales s WHERE (SELECT count(*) FROM sale_items i WHERE i.sale_id = "
      "s.id) <> ?");
  partial_sales.bind(static_cast<std::int64_t>(kLines.size()));
  ASSERT_TRUE(partial_sales.step());
  EXPECT_EQ(partial_sales.int64(0), 0);
  EXPECT_FALSE(fs::exists(fs::path(snapshot).concat(".partial")));
}

// A writer commits a sale every few milliseconds all through the copy, and the copy
// takes each of its steps only after a commit since the one before: a copy that began
// again at every commit would never finish. It finishes, and holds one committed state:
// the first sales, each whole, the stock they took, and more of them than had been made
// when it began.
TEST_F(Snapshot, FinishesWhileAWriterCommitsBetweenEveryTwoOfItsSteps) {
  // Rows enough for the copy to take many steps.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO clients (name) SELECT printf('client %d ', i) || hex(zeroblob(50)) FROM n");
  const auto milk = testing::add_milk(app());
  std::atomic<int> committed{0};
  std::atomic<bool> selling{true};
  std::atomic<bool> writer_failed{false};
  std::thread writer([&] {
    try {
      for (int n = 1; selling; ++n) {
        testing::sell_numbered(app(), milk, n);
        committed = n;
        std::this_thread::sleep_for(2ms);
      }
    } catch (const std::exception& e) {
      writer_failed = true;
      ADD_FAILURE() << "a sale failed: " << e.what();
    }
  });
  while (committed < 5 && !writer_failed) std::this_thread::sleep_for(1ms);
  const int committed_before = committed;
  int seen = committed_before;
  int asked = 0;
  // Asked before each step of the copy (and then during its check). The bound is on the
  // test, not its time: a copy that kept starting again would run out of questions.
  constexpr int kMostQuestions = 2000;
  const KeepGoing after_a_commit = [&] {
    while (committed == seen && !writer_failed) std::this_thread::sleep_for(100us);
    seen = committed;
    return !writer_failed && ++asked < kMostQuestions;
  };
  const fs::path snapshot = dir_ / "snapshot.db";
  std::string failure;
  try {
    write_snapshot(app().store(), kTestPassphrase, snapshot, after_a_commit);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  selling = false;
  writer.join();
  ASSERT_EQ(failure, "") << "asked " << asked << " times";

  std::set<int> before;
  std::set<int> attempted;
  for (int n = 1; n <= committed_before; ++n) before.insert(n);
  for (int n = 1; n <= committed + 1; ++n) attempted.insert(n);
  testing::expect_whole_sales(snapshot, before, attempted);
  Store copy(snapshot, kTestPassphrase);
  auto c = copy.connect();
  auto held = c->prepare("SELECT count(*), max(total_price) FROM sales");
  ASSERT_TRUE(held.step());
  EXPECT_EQ(testing::numbered_total(static_cast<int>(held.int64(0))), held.real(1))
      << "the sales held are not the first ones";
  EXPECT_GT(held.int64(0), committed_before);
}

TEST_F(Snapshot, IsAnSqlCipher4StoreOfTheSamePassphraseOnly) {
  app().ProcessSale(kLines, 0);
  const fs::path snapshot = dir_ / "snapshot.db";
  write_snapshot(app().store(), kTestPassphrase, snapshot, for_a_minute());

  EXPECT_NE(bytes_of(snapshot).rfind("SQLite format 3", 0), 0U) << "the copy is not encrypted";
  EXPECT_EQ(store_file_problem(snapshot, "another passphrase", Check::Full, for_a_minute()),
            "file is not a database");
  // A reader that names SQLCipher 4's settings itself, rather than relying on defaults.
  const Database db = open_keyed(snapshot, kTestPassphrase, SQLITE_OPEN_READONLY);
  Statement(db.get(), "PRAGMA cipher_compatibility = 4").run();
  Statement count(db.get(), "SELECT count(*) FROM sale_items");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.int64(0), 4);
}

TEST_F(Snapshot, AStoreThatIsGoneIsNotCreatedAndLeavesNoFile) {
  const fs::path snapshot = dir_ / "snapshot.db";
  Store gone(dir_ / "gone.db", kTestPassphrase);
  EXPECT_THROW(write_snapshot(gone, kTestPassphrase, snapshot, for_a_minute()), StoreError);
  EXPECT_FALSE(fs::exists(dir_ / "gone.db"));
  EXPECT_FALSE(fs::exists(snapshot));
  EXPECT_FALSE(fs::exists(fs::path(snapshot).concat(".partial")));
}

TEST_F(Snapshot, GoesToBothFoldersAndAMissingOrUnwritableSecondOneIsSkipped) {
  app().ProcessSale(kLines, 0);
  fs::create_directories(dir_ / "stick");
  struct Case {
    const char* name;
    fs::path extra;
    const char* logged;
  };
  const Case cases[] = {
      {"no second folder", {}, nullptr},
      {"stick", dir_ / "stick", "Backup written: "},
      {"stick not plugged in", dir_ / "unplugged", "Backup skipped: "},
      {"read-only file system", "/proc", "Backup skipped: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder());
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(
        back_up(app().store(), {store_file(), kTestPassphrase, folder(), c.extra}, for_a_minute()));
    const std::string log = ::testing::internal::GetCapturedStderr();
    const auto written = files_in(folder());
    ASSERT_EQ(written.size(), 1U) << log;
    EXPECT_TRUE(parse_snapshot_name(written[0]));
    EXPECT_NE(log.find("Backup written: " + (folder() / written[0]).string()), std::string::npos)
        << log;
    if (c.logged != nullptr) {
      EXPECT_NE(log.find(c.logged + c.extra.string()), std::string::npos) << log;
    }
    EXPECT_EQ(log.find(kTestPassphrase), std::string::npos);
  }
  const auto on_stick = files_in(dir_ / "stick");
  ASSERT_EQ(on_stick.size(), 1U);
  EXPECT_EQ(store_file_problem(dir_ / "stick" / on_stick[0], kTestPassphrase, Check::Full,
                               for_a_minute()),
            "");
  EXPECT_FALSE(fs::exists(dir_ / "unplugged"));
}

TEST_F(Snapshot, ClosingTakesALastOneOrDiscardsWhatItCannotFinishInTime) {
  app().ProcessSale(kLines, 0);
  const BackupPlan plan{store_file(), kTestPassphrase, folder(), {}};
  ::testing::internal::CaptureStderr();
  {
    BackupSchedule schedule(app().store(), plan, {.first = 1h});
    schedule.start();
    EXPECT_TRUE(schedule.finish(30s));
  }
  ASSERT_EQ(files_in(folder()).size(), 1U);
  const std::string first = files_in(folder())[0];
  fs::remove(folder() / first);
  {
    // No time at all: the copy is cut short at its first step.
    BackupSchedule schedule(app().store(), plan, {.first = 1h});
    schedule.start();
    EXPECT_FALSE(schedule.finish(0ms));
  }
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(files_in(folder()).empty());
  EXPECT_NE(log.find("Backup cut short and discarded: "), std::string::npos) << log;
}

TEST_F(Snapshot, TheFirstComesSoonAfterStartAndTheNextAfterThePeriod) {
  const BackupPlan plan{store_file(), kTestPassphrase, folder(), {}};
  ::testing::internal::CaptureStderr();
  {
    BackupSchedule schedule(app().store(), plan, {.first = 0ms, .period = 1100ms});
    schedule.start();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    const auto wait_for = [&](std::size_t count) {
      while (std::chrono::steady_clock::now() < deadline &&
             (!fs::exists(folder()) || snapshots_in(folder()).size() < count)) {
        std::this_thread::sleep_for(20ms);
      }
    };
    wait_for(1);
    // A store that did not change gets no second copy, so the next one needs a sale.
    app().ProcessSale(kLines, 0);
    wait_for(2);
  }
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(snapshots_in(folder()).size(), 2U);
}

// Restarts without a sale between them must not push the copies of earlier days out of
// the rotation with copies of the same content.
TEST_F(Snapshot, AStoreThatHasNotChangedGetsNoNewCopyButASecondFolderGetsTheNewest) {
  app().ProcessSale(kLines, 0);
  const BackupPlan plan{store_file(), kTestPassphrase, folder(), {}};
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(back_up(app().store(), plan, for_a_minute()));
  const auto first = snapshots_in(folder());
  ASSERT_EQ(first.size(), 1U);
  std::this_thread::sleep_for(1100ms);  // a later snapshot would take a later name

  EXPECT_TRUE(back_up(app().store(), plan, for_a_minute()));
  EXPECT_EQ(snapshots_in(folder()), first);
  EXPECT_TRUE(files_in(folder()) == first);  // no partial left behind

  fs::create_directories(dir_ / "stick");
  EXPECT_TRUE(back_up(app().store(), {store_file(), kTestPassphrase, folder(), dir_ / "stick"},
                      for_a_minute()));
  EXPECT_EQ(snapshots_in(dir_ / "stick"), first);

  app().ProcessSale(kLines, 0);
  EXPECT_TRUE(back_up(app().store(), plan, for_a_minute()));
  EXPECT_EQ(snapshots_in(folder()).size(), 2U);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(
      log.find("Backup skipped: the store has not changed since " + (folder() / first[0]).string()),
      std::string::npos)
      << log;
}

}  // namespace
}  // namespace tallyforge::backup
