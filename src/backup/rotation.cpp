#include "backup/rotation.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace tallyforge::backup {
namespace {

// Weeks since the Monday before 1970-01-01, a Thursday.
int week_number(int day) {
  const int shifted = day + 3;
  return shifted >= 0 ? shifted / 7 : (shifted - 6) / 7;
}

// Minutes since 1970-01-01 00:00 of the local time; an hour that a clock change skips
// or repeats moves the window by that hour, which does not matter for keeping copies.
long minute_number(const SnapshotTime& time) {
  return (static_cast<long>(day_number(time)) * 24 + time.hour) * 60 + time.minute;
}

}  // namespace

std::vector<std::string> snapshots_to_delete(const std::vector<std::string>& names,
                                             const SnapshotTime& now) {
  // Names sort by time, so comparing them compares times. A copy dated after now was
  // taken with a clock set ahead: it is kept, and counts for nothing below.
  const std::string now_name = snapshot_name(now);
  std::vector<std::string> snapshots;
  for (const auto& name : names) {
    if (parse_snapshot_name(name) && name <= now_name) snapshots.push_back(name);
  }
  // Newest first, so the first seen of a day or week is its newest.
  std::sort(snapshots.begin(), snapshots.end(), std::greater<>());

  // A newest copy far beyond every other one means the clock jumped ahead (or the shop
  // was closed for months): either way the older copies are judged from the time of the
  // one before it, not from a "now" that would make them all look too old to keep.
  SnapshotTime anchor = now;
  if (snapshots.size() >= 2) {
    const SnapshotTime before = *parse_snapshot_name(snapshots[1]);
    if (day_number(*parse_snapshot_name(snapshots[0])) - day_number(before) > kClockJumpDays) {
      anchor = before;
    }
  }

  const int today = day_number(anchor);
  const int this_week = week_number(today);
  const long minute_now = minute_number(anchor);
  int recent_kept = 0;
  std::set<int> days_kept;
  std::set<int> weeks_kept;
  std::vector<std::string> doomed;
  for (std::size_t i = 0; i < snapshots.size(); ++i) {
    const SnapshotTime time = *parse_snapshot_name(snapshots[i]);
    const int day = day_number(time);
    const long age = minute_now - minute_number(time);
    const int week = week_number(day);
    const bool newest = i < kNewestKept;
    const bool daily = day <= today && day > today - kDailyKept && days_kept.insert(day).second;
    const bool weekly =
        week <= this_week && week > this_week - kWeeklyKept && weeks_kept.insert(week).second;
    const bool recent = age >= 0 && age < kRecentHours * 60L && recent_kept < kRecentKept;
    if (recent) ++recent_kept;
    if (!newest && !daily && !weekly && !recent) doomed.push_back(snapshots[i]);
  }
  return doomed;
}

std::vector<std::string> snapshots_over_size_bound(const std::vector<SnapshotFile>& files,
                                                   const std::string& newest) {
  std::vector<SnapshotFile> snapshots;
  std::uintmax_t total = 0;
  std::optional<std::uintmax_t> bound;
  for (const auto& file : files) {
    if (!parse_snapshot_name(file.name)) continue;
    total += file.size;
    if (file.name == newest) {
      bound = file.size * kSizeBoundTimes;
    } else {
      snapshots.push_back(file);
    }
  }
  // Without the newest copy there is no size to bound by, and nothing is deleted.
  if (!bound) return {};
  std::sort(snapshots.begin(), snapshots.end(),
            [](const SnapshotFile& a, const SnapshotFile& b) { return a.name < b.name; });
  std::vector<std::string> doomed;
  for (const auto& snapshot : snapshots) {
    if (total <= *bound) break;
    doomed.push_back(snapshot.name);
    total -= snapshot.size;
  }
  return doomed;
}

}  // namespace tallyforge::backup
