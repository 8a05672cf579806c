/*
 * Converts between a local time and the fixed-width file name that carries it. Parsing checks the
 * name's shape first, then reads the fields by position, and only then tests their ranges and the
 * calendar date. The rest builds on that parser or on the same date conversion.
 */
#include "backup/snapshot_name.hpp"

#include <array>
#include <chrono>
#include <cstdio>

namespace tallyforge::backup {
namespace {

constexpr std::string_view kPrefix = "Database-";
constexpr std::string_view kExtension = ".db";
// Database- YYYYMMDD - HHMMSS .db
constexpr std::size_t kNameLength = kPrefix.size() + 8 + 1 + 6 + kExtension.size();

// The number written by `digits` decimal digits at `at`; -1 when one is not a digit.
int number_at(std::string_view text, std::size_t at, std::size_t digits) {
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Does not validate: an impossible date such as February 30 is built all the same, and ok() tells
// it apart.
std::chrono::year_month_day calendar_date(const SnapshotTime& time) {
  return {std::chrono::year(time.year), std::chrono::month(static_cast<unsigned>(time.month)),
          std::chrono::day(static_cast<unsigned>(time.day))};
}

}  // namespace

SnapshotTime snapshot_time(const std::tm& local) {
  // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string snapshot_name(const SnapshotTime& t) {
  std::array<char, 40> text{};
  const int n = std::snprintf(text.data(), text.size(), "Database-%04d%02d%02d-%02d%02d%02d.db",
                              t.year, t.month, t.day, t.hour, t.minute, t.second);
  return {text.data(), static_cast<std::size_t>(n)};
}

std::optional<SnapshotTime> parse_snapshot_name(std::string_view name) {
  // The length is compared first, so that the separator and all the digits can then be read at
  // fixed positions: the date starts at 9, the dash is at 17 and the clock starts at 18.
  if (name.size() != kNameLength || !name.starts_with(kPrefix) || !name.ends_with(kExtension) ||
      name[kPrefix.size() + 8] != '-') {
    return std::nullopt;
  }
  const std::size_t date = kPrefix.size();
  const std::size_t clock = date + 9;
  // A field with a non-digit comes back as -1 and is turned down by the range tests below, which
  // run before calendar_date makes the month and day unsigned.
  const SnapshotTime t{number_at(name, date, 4),      number_at(name, date + 4, 2),
                       number_at(name, date + 6, 2),  number_at(name, clock, 2),
                       number_at(name, clock + 2, 2), number_at(name, clock + 4, 2)};
  // A leap second is a valid clock reading.
  if (t.year < 0 || t.month < 0 || t.day < 0 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 60 || !calendar_date(t).ok()) {
    return std::nullopt;
  }
  return t;
}

bool is_partial_snapshot_name(std::string_view name) {
  // The suffix test comes first because the subtraction would wrap around on a name shorter than
  // the suffix.
  return name.ends_with(kPartialSuffix) &&
         parse_snapshot_name(name.substr(0, name.size() - kPartialSuffix.size())).has_value();
}

// Dates before 1970 give negative numbers: 1969-12-31 is -1 and 1970-01-02 is 1. The time of day
// plays no part.
int day_number(const SnapshotTime& time) {
  return static_cast<int>(std::chrono::sys_days(calendar_date(time)).time_since_epoch().count());
}

}  // namespace tallyforge::backup
