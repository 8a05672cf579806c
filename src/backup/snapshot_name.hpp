#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tallyforge::backup {

// A backup is named after the local time at which it was taken,
// Database-YYYYMMDD-HHMMSS.db: fixed-width fields, so the names sort by time.
struct SnapshotTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

SnapshotTime snapshot_time(const std::tm& local);

std::string snapshot_name(const SnapshotTime& time);

// The time in a backup's name; nothing for any other name.
std::optional<SnapshotTime> parse_snapshot_name(std::string_view name);

// While a snapshot is being written it carries this suffix after its final name.
inline constexpr std::string_view kPartialSuffix = ".partial";

// Whether the name is that of a snapshot left unfinished (its writer died or gave up).
bool is_partial_snapshot_name(std::string_view name);

// Days since 1970-01-01 of the time's date.
int day_number(const SnapshotTime& time);

}  // namespace tallyforge::backup
