/*
 * Converts between date text, seconds since 1970 and the PC's local clock. Text is parsed by
 * utc_seconds and written by calendar_stamp, both on the calendar alone; the zone enters only
 * through local_seconds, which asks the platform. Going from local time to UTC has no direct call,
 * so utc_of_local works the offset out from local_seconds. Parsing is lenient about days and
 * times, so functions that need a real date write the result back and compare it with the input.
 * LocalDates keeps the offsets it has looked up, by hour.
 */
#include "app/local_date.hpp"

#include <array>
#include <ctime>

#include "platform/clock.hpp"

namespace tallyforge {
namespace {

constexpr std::int64_t kDay = 86400;

// Reads `width` digits at text[at]; -1 when they are not all digits.
int digits(std::string_view text, std::size_t at, std::size_t width) {
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's
// civil-date algorithms).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end. 1970-01-01 becomes year 1969, day 306 of it.
  y -= m <= 2;
  // Division rounds towards zero, so negative years are shifted first to land in the earlier
  // 400-year era.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01 the sum is 4 * 146097 + 135080 = 719468,
  // and subtracting 719468 makes that day 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day, hour, minute, second;
};

Civil civil_from_seconds(std::int64_t seconds) {
  std::int64_t days = seconds / kDay;
  std::int64_t rest = seconds % kDay;
  // Before 1970 the remainder is negative: second -1 gives day 0 and rest -1, corrected to day -1
  // and rest 86399, which is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += kDay;
    --days;
  }
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  // The leap days are taken out before dividing by 365; otherwise the last days of a long era
  // would count as a further year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March as 0, so 10 and 11 are January and February, and the year returned
  // below goes up by one for them.
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  const auto r = static_cast<unsigned>(rest);
  return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2),
          month,
          day,
          r / 3600,
          r / 60 % 60,
          r % 60};
}

// The local wall-clock reading of an instant, as seconds on the same scale as UTC.
std::int64_t local_seconds(std::int64_t utc) {
  const std::tm local = platform::local_time(static_cast<std::time_t>(utc));
  return days_from_civil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday)) *
             kDay +
         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// Fills from the right with leading zeros: 7 at width 2 gives "07". Only the lowest `width` digits
// are written, and the width must not exceed the buffer's 8.
void put(std::string& out, std::int64_t value, int width) {
  std::array<char, 8> text{};
  for (int i = width - 1; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(text.data(), static_cast<std::size_t>(width));
}

std::string format(const Civil& c) {
  std::string out;
  out.reserve(19);
  put(out, c.year, 4);
  out.push_back('-');
  put(out, c.month, 2);
  out.push_back('-');
  put(out, c.day, 2);
  out.push_back(' ');
  put(out, c.hour, 2);
  out.push_back(':');
  put(out, c.minute, 2);
  out.push_back(':');
  put(out, c.second, 2);
  return out;
}

}  // namespace

std::optional<std::int64_t> utc_seconds(std::string_view text) {
  // The length is tested first, which keeps the fixed positions here and in digits() inside the
  // text.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  const std::array<int, 6> parts{digits(text, 0, 4),  digits(text, 5, 2),  digits(text, 8, 2),
                                 digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2)};
  for (const int part : parts) {
    if (part < 0) return std::nullopt;
  }
  // Months are checked because the day formula relies on them, but the day only up to 31:
  // "2026-04-31" gives the seconds of 1 May. Hours, minutes and seconds are simply added up.
  if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31) return std::nullopt;
  return days_from_civil(parts[0], static_cast<unsigned>(parts[1]),
                         static_cast<unsigned>(parts[2])) *
             kDay +
         parts[3] * 3600 + parts[4] * 60 + parts[5];
}

namespace {

// The instant at which the local clock reads `local`: the offset is taken at a first
// guess, then again at the instant it gives, which settles it unless the clock changes
// right there (the instant is then the change's).
std::int64_t utc_of_local(std::int64_t local) {
  std::int64_t utc = local - (local_seconds(local) - local);
  utc = local - (local_seconds(utc) - utc);
  return utc;
}

}  // namespace

std::optional<UtcRange> utc_range_of_local_day(std::string_view day) {
  if (day.size() != 10) return std::nullopt;
  const auto midnight = utc_seconds(std::string(day) + " 00:00:00");
  // A date the calendar does not have (31 April) comes back as another one.
  if (!midnight || calendar_stamp(*midnight).substr(0, 10) != day) return std::nullopt;
  // Both midnights are converted separately, so a day on which the clock changes gets its true
  // length, such as 23 or 25 hours.
  return UtcRange{calendar_stamp(utc_of_local(*midnight)),
                  calendar_stamp(utc_of_local(*midnight + kDay))};
}

std::optional<std::string> utc_of_local_stamp(std::string_view local) {
  const auto seconds = utc_seconds(local);
  // Writing the seconds back exposes a reading that rolled over: "2026-01-01 24:00:00" returns as
  // 2 January and is refused.
  if (!seconds || calendar_stamp(*seconds) != local) return std::nullopt;
  return calendar_stamp(utc_of_local(*seconds));
}

bool is_shop_day(std::string_view day) {
  // Dates of this fixed width sort as text in calendar order, so the limits need no parsing. The
  // form itself is checked below.
  if (day.size() != 10 || day < kFirstShopDay || day > kLastShopDay) return false;
  const auto midnight = utc_seconds(std::string(day) + " 00:00:00");
  return midnight && calendar_stamp(*midnight).substr(0, 10) == day;
}

std::string calendar_stamp(std::int64_t seconds) { return format(civil_from_seconds(seconds)); }

std::string local_today() {
  return calendar_stamp(local_seconds(std::time(nullptr))).substr(0, 10);
}

std::optional<std::int64_t> LocalDates::hour_offset(std::int64_t hour) {
  if (const auto it = offsets_.find(hour); it != offsets_.end()) return it->second;
  const std::int64_t start = hour * 3600;
  const std::int64_t first = local_seconds(start) - start;
  // The offset is compared at the first and last second of the hour. When they differ, the empty
  // result is remembered too, so the hour is not probed again.
  const std::int64_t last = local_seconds(start + 3599) - (start + 3599);
  std::optional<std::int64_t> offset;
  if (first == last) offset = first;
  offsets_.emplace(hour, offset);
  return offset;
}

std::string LocalDates::operator()(std::string_view utc) {
  const auto seconds = utc_seconds(utc);
  if (!seconds) return std::string(utc);
  // Rounds down for times before 1970 as well: second -1 belongs to hour -1, where plain division
  // would give hour 0.
  const std::int64_t hour = *seconds >= 0 ? *seconds / 3600 : (*seconds - 3599) / 3600;
  const auto offset = hour_offset(hour);
  // An hour in which the clock changes is converted second by second.
  const std::int64_t local = offset ? *seconds + *offset : local_seconds(*seconds);
  return format(civil_from_seconds(local));
}

}  // namespace tallyforge
