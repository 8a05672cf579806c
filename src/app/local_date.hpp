#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tallyforge {

// Turns stored timestamps ("YYYY-MM-DD HH:MM:SS", UTC) into the PC's local time in the
// same form. Done here rather than by the store's 'localtime' modifier, which costs
// microseconds a row; the UTC offset of each hour is asked of the system once and
// remembered. Text of any other form is returned unchanged. One object per reading.
class LocalDates {
 public:
  std::string operator()(std::string_view utc);

 private:
  // The offset in seconds valid for the whole hour, or nothing when it changes within it.
  std::optional<std::int64_t> hour_offset(std::int64_t hour);

  std::unordered_map<std::int64_t, std::optional<std::int64_t>> offsets_;
};

// Seconds since 1970-01-01 00:00:00 of "YYYY-MM-DD HH:MM:SS" read as UTC; nothing for
// text of any other form.
std::optional<std::int64_t> utc_seconds(std::string_view text);

// A day of the PC's local calendar as stored timestamps see it: from the UTC reading of
// its first second up to, not including, that of the next day's.
struct UtcRange {
  std::string from;
  std::string until;
};

// The range of a local day written "YYYY-MM-DD"; nothing for text of any other form or a
// date the calendar does not have.
std::optional<UtcRange> utc_range_of_local_day(std::string_view day);

// The stored (UTC) time at which the PC's local clock reads `local` ("YYYY-MM-DD
// HH:MM:SS"); nothing for text of any other form. A reading the clock skips when it is
// put forward comes out as the instant of the change.
std::optional<std::string> utc_of_local_stamp(std::string_view local);

// Whether text is a day of the calendar written "YYYY-MM-DD" within the years a shop's
// figures can be about, 2000 to 2100. Dates beyond them are a typing slip, and a period
// walked day by day or month by month must stay short.
bool is_shop_day(std::string_view day);
inline constexpr std::string_view kFirstShopDay = "2000-01-01";
inline constexpr std::string_view kLastShopDay = "2100-12-31";

// The PC's local date today, "YYYY-MM-DD".
std::string local_today();

// "YYYY-MM-DD HH:MM:SS" of seconds since 1970-01-01 00:00:00 on the calendar alone (no
// zone): the inverse of utc_seconds, for stepping through calendar days.
std::string calendar_stamp(std::int64_t seconds);

}  // namespace tallyforge
