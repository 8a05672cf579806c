/*
 * Turns a period's key and dates into the first and last stored UTC second it covers. A fixed
 * period asks the database for its start and has an open end; a custom one has its local dates
 * checked, then converted through the local calendar. Both give plain text bounds, so the one
 * condition from within_bounds serves every period.
 */
#include "app/reports/period.hpp"

#include <array>
#include <optional>

#include "app/local_date.hpp"
#include "app/operation_error.hpp"

namespace tallyforge {
namespace {

struct FixedPeriod {
  std::string_view key;
  const char* since;  // fixed statement text, chosen by the key, never built from input
};

// "24h" must stay last, as bounds_for starts from the last entry and keeps it when no key matches.
constexpr std::array kFixedPeriods{
    FixedPeriod{"1m", "SELECT datetime('now', '-1 month')"},
    FixedPeriod{"7d", "SELECT datetime('now', '-7 days')"},
    FixedPeriod{"24h", "SELECT datetime('now', '-1 day')"},
};

// The first stored second of a custom start: its local day's midnight, or its local time.
std::optional<std::string> first_second(const std::string& start) {
  // Empty text sorts before every stored time, which leaves the start open.
  if (start.empty()) return std::string();
  if (start.size() == 10) {
    if (const auto day = utc_range_of_local_day(start)) return day->from;
    return std::nullopt;
  }
  return utc_of_local_stamp(start);
}

// The last stored second of a custom end: the second before its next local day.
std::optional<std::string> last_second(const std::string& end) {
  if (end.empty()) return std::string(kOpenEnd);
  const auto day = utc_range_of_local_day(end);
  if (!day) return std::nullopt;
  // The range's end is the next day's first second, but these bounds include both ends, so one
  // second is taken off: in UTC+2 a day ends at 21:59:59 UTC.
  return calendar_stamp(*utc_seconds(day->until) - 1);
}

}  // namespace

std::string within_bounds(std::string_view column) {
  const std::string c(column);
  return c + " >= :from AND " + c + " <= :to";
}

Bounds bounds_for(Connection& c, const std::string& key, const std::string& start_date,
                  const std::string& end_date) {
  if (key != "custom") {
    const FixedPeriod* period = &kFixedPeriods.back();
    for (const auto& p : kFixedPeriods) {
      if (p.key == key) period = &p;
    }
    // The start is computed once and kept as text, so every statement bound to these bounds sees
    // the same window even as time passes.
    auto since = c.prepare(period->since);
    since.step();
    return Bounds{std::string(period->key), false, since.text(0), std::string(kOpenEnd)};
  }
  // Accepts an empty date, a plain day, or a day with a time. An end with a time passes here but
  // is refused by last_second, which takes whole days only.
  const auto fits = [](const std::string& date) {
    return date.empty() ||
           (is_shop_day(date.substr(0, 10)) && (date.size() == 10 || utc_seconds(date)));
  };
  std::optional<std::string> from;
  std::optional<std::string> to;
  // Only the day parts are compared, so a start of "2026-03-05 14:00:00" goes with an end of
  // "2026-03-05". If a check fails, both bounds stay unset and the error below is thrown.
  if (fits(start_date) && fits(end_date) &&
      (start_date.empty() || end_date.empty() ||
       end_date.substr(0, 10) >= start_date.substr(0, 10))) {
    from = first_second(start_date);
    to = last_second(end_date);
  }
  if (!from || !to) {
    throw OperationError("invalid_dates",
                         "invalid dates '" + start_date + "' to '" + end_date +
                             "': expected days from " + std::string(kFirstShopDay) + " to " +
                             std::string(kLastShopDay) + ", the end not before the start",
                         {{"start", start_date},
                          {"end", end_date},
                          {"first", std::string(kFirstShopDay)},
                          {"last", std::string(kLastShopDay)}});
  }
  return Bounds{"custom", true, std::move(*from), std::move(*to)};
}

}  // namespace tallyforge
