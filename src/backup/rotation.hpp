#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backup/snapshot_name.hpp"

namespace tallyforge::backup {

inline constexpr int kDailyKept = 7;
inline constexpr int kWeeklyKept = 8;
inline constexpr int kNewestKept = 3;
inline constexpr int kRecentHours = 48;
inline constexpr int kRecentKept = 24;
// A gap between the two newest copies longer than all that the weeks keep.
inline constexpr int kClockJumpDays = kWeeklyKept * 7;
// The snapshots of a folder take at most this many times the newest one's size (the store
// as it is now): a day of restarts, each leaving a copy the rules above keep, must not
// fill the disk.
inline constexpr std::uintmax_t kSizeBoundTimes = 10;

// Which of the file names of one backup folder to delete at local time `now`. Kept are
// the newest snapshot of each of the last 7 days (today included), the newest of each of
// the last 8 weeks (weeks begin on Monday; this week included), every snapshot of the
// last 48 hours up to the newest 24 of them (so the copy from before a day's sales
// survives that day's restarts), and always the newest three; every other snapshot goes.
// A wrong clock never costs a copy: snapshots dated after `now` are kept and ignored, and
// when the newest is more than kClockJumpDays beyond the one before it, the others are
// judged from that one's time. Names that are not snapshot names are never chosen.
std::vector<std::string> snapshots_to_delete(const std::vector<std::string>& names,
                                             const SnapshotTime& now);

struct SnapshotFile {
  std::string name;
  std::uintmax_t size = 0;
};

// Which of a folder's files to delete, oldest first, so that the snapshots left take at
// most kSizeBoundTimes the size of `newest`, which is never chosen (the copy just made,
// the one good copy the folder is sure to hold). Files that are not snapshots are neither
// counted nor chosen.
std::vector<std::string> snapshots_over_size_bound(const std::vector<SnapshotFile>& files,
                                                   const std::string& newest);

}  // namespace tallyforge::backup
