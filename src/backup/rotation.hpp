#pragma once

#include <string>
#include <vector>

#include "backup/snapshot_name.hpp"

namespace tallyforge::backup {

inline constexpr int kDailyKept = 7;
inline constexpr int kWeeklyKept = 8;
inline constexpr int kNewestKept = 3;

// Which of the file names of one backup folder to delete at local time `now`. Kept are
// the newest snapshot of each of the last 7 days (today included), the newest of each of
// the last 8 weeks (weeks begin on Monday; this week included) and always the newest
// three; every other snapshot goes. Names that are not snapshot names are never chosen.
std::vector<std::string> snapshots_to_delete(const std::vector<std::string>& names,
                                             const SnapshotTime& now);

}  // namespace tallyforge::backup
