#include "app/reports/hour_split.hpp"

#include <optional>

#include "app/local_date.hpp"

namespace tallyforge {
namespace {

constexpr std::int64_t kHour = 3600;
// A range that holds no stored date.
const DateRange kNothing{"1", "0"};

// The seconds of a stored date, when it is one exactly as the calendar writes it: a
// date like "2026-02-30" compares as text between real ones, and must stay text.
std::optional<std::int64_t> exact_seconds(const std::string& date) {
  const auto seconds = utc_seconds(date);
  if (!seconds || calendar_stamp(*seconds) != date) return std::nullopt;
  return seconds;
}

}  // namespace

HourSplit split_at_hours(const Bounds& bounds) {
  const std::string& lo = bounds.from;
  const std::string& hi = bounds.to;
  const HourSplit all_head{kNothing, {lo, hi}};
  const auto lo_seconds = exact_seconds(lo);
  const auto hi_seconds = exact_seconds(hi);
  if (!lo_seconds || !hi_seconds || (*hi_seconds + 1) % kHour != 0) return all_head;

  const std::int64_t first = (*lo_seconds + kHour - 1) / kHour * kHour;
  const std::int64_t last = *hi_seconds + 1 - kHour;
  if (first > last) return all_head;
  HourSplit split{{calendar_stamp(first).substr(0, 13), calendar_stamp(last).substr(0, 13)},
                  kNothing};
  if (first > *lo_seconds) split.head = {lo, calendar_stamp(first - 1)};
  return split;
}

}  // namespace tallyforge
