#include "backup/rotation.hpp"

#include <algorithm>
#include <functional>
#include <set>

namespace tallyforge::backup {
namespace {

// Weeks since the Monday before 1970-01-01, a Thursday.
int week_number(int day) {
  const int shifted = day + 3;
  return shifted >= 0 ? shifted / 7 : (shifted - 6) / 7;
}

}  // namespace

std::vector<std::string> snapshots_to_delete(const std::vector<std::string>& names,
                                             const SnapshotTime& now) {
  std::vector<std::string> snapshots;
  for (const auto& name : names) {
    if (parse_snapshot_name(name)) snapshots.push_back(name);
  }
  // Names sort by time: newest first, so the first seen of a day or week is its newest.
  std::sort(snapshots.begin(), snapshots.end(), std::greater<>());

  const int today = day_number(now);
  const int this_week = week_number(today);
  std::set<int> days_kept;
  std::set<int> weeks_kept;
  std::vector<std::string> doomed;
  for (std::size_t i = 0; i < snapshots.size(); ++i) {
    const int day = day_number(*parse_snapshot_name(snapshots[i]));
    const int week = week_number(day);
    const bool newest = i < kNewestKept;
    const bool daily = day <= today && day > today - kDailyKept && days_kept.insert(day).second;
    const bool weekly =
        week <= this_week && week > this_week - kWeeklyKept && weeks_kept.insert(week).second;
    if (!newest && !daily && !weekly) doomed.push_back(snapshots[i]);
  }
  return doomed;
}

}  // namespace tallyforge::backup
