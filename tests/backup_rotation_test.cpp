// Backup names and their rotation, over weeks of simulated shop days, and the bound on a
// folder's size over a day of restarts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <numeric>
#include <set>

#include "backup/backups.hpp"
#include "backup/rotation.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge::backup {
namespace {

using namespace std::chrono;

TEST(BackupNames, OnlyRealTimesInTheExactFormAreSnapshotNames) {
  EXPECT_EQ(snapshot_name({2026, 3, 9, 7, 5, 0}), "Database-20260309-070500.db");
  struct Case {
    const char* name;
    bool snapshot;
  };
  const Case cases[] = {
      {"Database-20260309-070500.db", true},
      {"Database-20240229-235960.db", true},
      {"Database-20250229-120000.db", false},
      {"Database-20261301-120000.db", false},
      {"Database-20260300-120000.db", false},
      {"Database-20260309-240000.db", false},
      {"Database-20260309-126000.db", false},
      {"Database-2026030-9070500.db", false},
      {"Database-20260309-07050a.db", false},
      {"Database-20260309-070500.db.partial", false},
      {"database-20260309-070500.db", false},
      {"Database-20260309-070500.sqlite", false},
      {"Database.db", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const auto time = parse_snapshot_name(c.name);
    EXPECT_EQ(time.has_value(), c.snapshot) << c.name;
    if (time) {
      EXPECT_EQ(snapshot_name(*time), c.name);
    }
  }
  EXPECT_TRUE(is_partial_snapshot_name("Database-20260309-070500.db.partial"));
  EXPECT_FALSE(is_partial_snapshot_name("Database-20260309-070500.db"));
  EXPECT_FALSE(is_partial_snapshot_name("Database-2026.db.partial"));
}

SnapshotTime at(sys_days day, hours h, minutes m = minutes(0)) {
  const year_month_day date(day);
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(h.count()),
          static_cast<int>(m.count()),
          0};
}

sys_days date_of(const SnapshotTime& t) {
  return year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)};
}

sys_days monday_of(sys_days day) { return day - (weekday(day).iso_encoding() - 1) * days(1); }

// What must be left at `now`, worked out from every snapshot ever taken: the newest
// three, the newest of each of the last 7 days and of each of the last 8 weeks, and the
// newest 24 of the last 48 hours.
std::set<std::string> expected_at(const std::vector<SnapshotTime>& taken, const SnapshotTime& now) {
  std::set<std::string> keep;
  for (std::size_t i = taken.size() >= 3 ? taken.size() - 3 : 0; i < taken.size(); ++i) {
    keep.insert(snapshot_name(taken[i]));
  }
  const auto minute_of = [](const SnapshotTime& t) {
    return date_of(t).time_since_epoch().count() * 1440L + t.hour * 60L + t.minute;
  };
  int recent = 0;
  for (auto it = taken.rbegin(); it != taken.rend() && recent < 24; ++it) {
    const auto age = minute_of(now) - minute_of(*it);
    if (age >= 0 && age < 48 * 60) {
      keep.insert(snapshot_name(*it));
      ++recent;
    }
  }
  const sys_days today = date_of(now);
  for (int back = 0; back < 7; ++back) {
    const sys_days day = today - days(back);
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
      if (date_of(*it) == day) {
        keep.insert(snapshot_name(*it));
        break;
      }
    }
  }
  for (int back = 0; back < 8; ++back) {
    const sys_days monday = monday_of(today) - weeks(back);
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
      if (monday_of(date_of(*it)) == monday) {
        keep.insert(snapshot_name(*it));
        break;
      }
    }
  }
  return keep;
}

// Ten weeks of a shop: a snapshot at opening, every three hours and at closing; closed
// on Fridays and for a week's holiday, two starts on some days. Rotation runs after
// each snapshot with the clock of that moment, as the program runs it.
TEST(BackupRotation, KeepsDaysWeeksAndTheNewestThreeOverSimulatedWeeks) {
  std::vector<std::string> folder{"notes.txt", "Database.db",
                                  "Database-20260101-080000.db.partial"};
  std::vector<SnapshotTime> taken;
  const sys_days first = sys_days(year{2026} / February / 25);
  for (sys_days day = first; day < first + days(70); day += days(1)) {
    const bool holiday = day >= first + days(30) && day < first + days(37);
    if (weekday(day) == Friday || holiday) continue;
    std::vector<SnapshotTime> moments{at(day, hours(8)), at(day, hours(11)), at(day, hours(14)),
                                      at(day, hours(17)), at(day, hours(20), minutes(30))};
    if (weekday(day) == Sunday) moments.push_back(at(day, hours(21), minutes(5)));
    for (const auto& now : moments) {
      taken.push_back(now);
      folder.push_back(snapshot_name(now));
      for (const auto& doomed : snapshots_to_delete(folder, now)) {
        folder.erase(std::find(folder.begin(), folder.end(), doomed));
      }
      std::set<std::string> snapshots;
      for (const auto& name : folder) {
        if (parse_snapshot_name(name)) snapshots.insert(name);
      }
      ASSERT_EQ(snapshots, expected_at(taken, now)) << snapshot_name(now);
      ASSERT_LE(snapshots.size(), 3U + 7U + 8U + 24U);
    }
  }
  // Other files in the folder are never touched.
  EXPECT_NE(std::find(folder.begin(), folder.end(), "notes.txt"), folder.end());
  EXPECT_NE(std::find(folder.begin(), folder.end(), "Database.db"), folder.end());
  EXPECT_NE(std::find(folder.begin(), folder.end(), "Database-20260101-080000.db.partial"),
            folder.end());
}

// Restarts on one day: the copy from before the day's sales stays, whatever follows
// within 48 hours, up to 24 copies.
TEST(BackupRotation, RestartsKeepTheLastTwoDaysUpTo24Copies) {
  std::vector<std::string> folder{"Database-20250101-203000.db"};
  for (int minute = 0; minute < 30; ++minute) {
    folder.push_back(snapshot_name({2025, 1, 2, 8, minute, 0}));
  }
  const auto doomed = snapshots_to_delete(folder, {2025, 1, 2, 8, 30, 0});
  // The newest of yesterday stays as the day's copy; of the 30 this morning, the oldest
  // 6 go, as only 24 are kept beyond the newest of each day.
  EXPECT_EQ(doomed, (std::vector<std::string>{
                        "Database-20250102-080500.db", "Database-20250102-080400.db",
                        "Database-20250102-080300.db", "Database-20250102-080200.db",
                        "Database-20250102-080100.db", "Database-20250102-080000.db"}));
  // Four starts in one day lose nothing.
  const std::vector<std::string> day{"Database-20250101-203000.db", "Database-20250102-080000.db",
                                     "Database-20250102-080200.db", "Database-20250102-080400.db",
                                     "Database-20250102-080600.db"};
  EXPECT_TRUE(snapshots_to_delete(day, {2025, 1, 2, 8, 6, 0}).empty());
}

// A clock set years ahead for one snapshot, then right again; or set years back.
TEST(BackupRotation, AWrongClockNeverCostsACopy) {
  std::vector<std::string> kept;
  for (int day = 1; day <= 28; day += 3) kept.push_back(snapshot_name({2026, 3, day, 20, 0, 0}));
  const SnapshotTime right{2026, 3, 29, 8, 0, 0};
  const auto doomed_at_right_time = snapshots_to_delete(kept, right);

  struct Case {
    const char* name;
    SnapshotTime wrong;  // the clock when a snapshot is taken and rotation runs
    SnapshotTime later;  // the clock at the next rotation
  };
  const Case cases[] = {
      {"ahead, then right again", {2030, 1, 1, 9, 0, 0}, right},
      {"back to the year 2000", {2000, 1, 1, 9, 0, 0}, {2000, 1, 1, 12, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> folder = kept;
    folder.push_back(snapshot_name(c.wrong));
    for (const auto& now : {c.wrong, c.later}) {
      for (const auto& doomed : snapshots_to_delete(folder, now)) {
        ASSERT_NE(std::find(doomed_at_right_time.begin(), doomed_at_right_time.end(), doomed),
                  doomed_at_right_time.end())
            << doomed << " would be kept at the right time";
        folder.erase(std::find(folder.begin(), folder.end(), doomed));
      }
    }
    EXPECT_NE(std::find(folder.begin(), folder.end(), snapshot_name(c.wrong)), folder.end());
  }
}

TEST(BackupRotation, AfterALongPauseTheNewestThreeStay) {
  const std::vector<std::string> folder{
      "Database-20250101-080000.db", "Database-20250102-080000.db", "Database-20250103-080000.db",
      "Database-20250104-080000.db"};
  // Months later, before the first snapshot of the day is written.
  EXPECT_EQ(snapshots_to_delete(folder, {2025, 6, 1, 8, 0, 0}),
            std::vector<std::string>{"Database-20250101-080000.db"});
}

// Thirty starts in one day of a store that grows as the day's sales come in, each
// leaving a backup: the rules keep 24 of them, the bound on size keeps the folder within
// ten times the store, deleting the oldest first. Real files, as the program leaves them.
TEST(BackupRotation, ThirtyBackupsInADayStayWithinTenTimesTheStoreAndKeepTheNewest) {
  testing::TempDir dir;
  const auto folder = dir.path();
  std::ofstream(folder / "notes.txt") << std::string(300000, 'n');
  std::ofstream(folder / "Database-20260309-070000.db.partial") << std::string(300000, 'p');
  std::vector<std::pair<std::string, std::uintmax_t>> taken;
  for (int i = 0; i < 30; ++i) {
    const SnapshotTime now{2026, 3, 9, 8 + i * 20 / 60, i * 20 % 60, 0};
    const std::string name = snapshot_name(now);
    const std::uintmax_t size = 40000 + static_cast<std::uintmax_t>(i) * 1000;
    std::ofstream(folder / name, std::ios::binary) << std::string(size, 's');
    taken.emplace_back(name, size);
    rotate_backups(folder, now, name);
  }
  // What must be left: the newest backups whose sizes add up to ten times the newest's.
  std::set<std::string> expected;
  std::uintmax_t total = 0;
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
    if (total + it->second > kSizeBoundTimes * taken.back().second) break;
    total += it->second;
    expected.insert(it->first);
  }
  std::set<std::string> left;
  std::uintmax_t left_size = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!parse_snapshot_name(name)) continue;
    left.insert(name);
    left_size += entry.file_size();
  }
  EXPECT_EQ(left, expected);
  EXPECT_LE(left_size, kSizeBoundTimes * taken.back().second);
  EXPECT_GE(left.size(), 9U);
  EXPECT_EQ(left.count(taken.back().first), 1U);
  EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
  EXPECT_TRUE(std::filesystem::exists(folder / "Database-20260309-070000.db.partial"));
}

TEST(BackupRotation, TheSizeBoundNeverTakesTheNewestNorCountsOtherFiles) {
  struct Case {
    const char* name;
    std::vector<SnapshotFile> files;
    std::string newest;
    std::vector<std::string> doomed;
  };
  const Case cases[] = {
      {"within the bound",
       {{"Database-20260301-080000.db", 50}, {"Database-20260302-080000.db", 10}},
       "Database-20260302-080000.db",
       {}},
      {"the oldest go first",
       {{"Database-20260303-080000.db", 10},
        {"Database-20260302-100000.db", 40},
        {"Database-20260301-080000.db", 40},
        {"Database-20260302-080000.db", 40},
        {"Database-20260302-090000.db", 40}},
       "Database-20260303-080000.db",
       {"Database-20260301-080000.db", "Database-20260302-080000.db"}},
      {"a store that shrank keeps only its newest copy",
       {{"Database-20260301-080000.db", 5000}, {"Database-20260302-080000.db", 1}},
       "Database-20260302-080000.db",
       {"Database-20260301-080000.db"}},
      {"other files neither counted nor chosen",
       {{"Database.db", 1000000},
        {"notes.txt", 1000000},
        {"Database-20260301-080000.db.partial", 1000000},
        {"Database-20260302-080000.db", 10}},
       "Database-20260302-080000.db",
       {}},
      {"without the newest copy nothing goes",
       {{"Database-20260301-080000.db", 5000}, {"Database-20260302-080000.db", 1}},
       "Database-20260303-080000.db",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(snapshots_over_size_bound(c.files, c.newest), c.doomed);
  }
}

}  // namespace
}  // namespace tallyforge::backup
