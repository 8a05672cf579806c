/*
 * Holds two conversions to known answers in several time zones: a stored UTC timestamp to local
 * time, and a local calendar day to the range of UTC timestamps it covers. The first takes its
 * expected values from SQL run on a test store, the second from a fixed table. Both depend on the
 * zone set just before them, so setting, converting and comparing must stay in that order.
 */
#include "app/local_date.hpp"

#include <gtest/gtest.h>

#include "support/test_store.hpp"
#include "support/time_zone.hpp"

namespace tallyforge {
namespace {

// The conversion must agree with the store's own datetime(x, 'localtime'), summer time
// included, in zones that change on the hour and on the half hour, and in the shop's own.
TEST(LocalDate, AgreesWithTheStoresLocaltimeModifier) {
  testing::TestStore t;
  testing::TimeZone restored("UTC");
  for (const char* zone : {"Europe/Paris", "Africa/Algiers", "America/St_Johns", "UTC"}) {
    testing::TimeZone::set(zone);
    // Made anew for each zone, since offsets remembered under one zone would be wrong under the
    // next.
    LocalDates converter;
    // In Paris 00:30 and 01:30 UTC on 25 October both give 02:30 local, one on each side of the
    // change.
    for (const char* utc : {"2026-03-29 00:59:59", "2026-03-29 01:00:00", "2026-07-01 12:00:00",
                            "2026-10-25 00:30:00", "2026-10-25 01:30:00", "2024-02-29 23:59:59",
                            "2026-12-31 23:00:00", "2026-03-08 05:29:59", "2026-03-08 05:30:00",
                            "2026-11-01 03:29:59", "2026-11-01 03:30:00"}) {
      auto c = t.store->connect();
      auto s = c->prepare("SELECT datetime(?, 'localtime')");
      s.bind(utc);
      ASSERT_TRUE(s.step());
      EXPECT_EQ(LocalDates{}(utc), s.text(0)) << zone << " " << utc;
      EXPECT_EQ(converter(utc), s.text(0)) << zone << " " << utc << " (remembered offsets)";
    }
  }
  LocalDates local_date;
  EXPECT_EQ(local_date("not a date"), "not a date");
  EXPECT_EQ(local_date("2026-1x-01 00:00:00"), "2026-1x-01 00:00:00");
}

// A local day's range of stored timestamps, on days whose clock changes too.
TEST(LocalDate, DayRangesFollowTheLocalCalendar) {
  testing::TimeZone restored("UTC");
  struct Case {
    const char* zone;
    const char* day;
    const char* from;
    const char* until;
  };
  for (const Case& c : {
           // Algiers is an hour ahead, so its day starts at 23:00 UTC the day before. Paris loses
           // an hour on 29 March, which leaves a range of 23 hours; St. John's gains one on 1
           // November and has 25.
           Case{"Africa/Algiers", "2026-06-10", "2026-06-09 23:00:00", "2026-06-10 23:00:00"},
           Case{"Europe/Paris", "2026-03-29", "2026-03-28 23:00:00", "2026-03-29 22:00:00"},
           Case{"America/St_Johns", "2026-11-01", "2026-11-01 02:30:00", "2026-11-02 03:30:00"},
           Case{"UTC", "2024-02-29", "2024-02-29 00:00:00", "2024-03-01 00:00:00"},
           Case{"UTC", "2026-12-31", "2026-12-31 00:00:00", "2027-01-01 00:00:00"},
       }) {
    testing::TimeZone::set(c.zone);
    const auto range = utc_range_of_local_day(c.day);
    ASSERT_TRUE(range) << c.zone << " " << c.day;
    EXPECT_EQ(range->from, c.from) << c.zone << " " << c.day;
    EXPECT_EQ(range->until, c.until) << c.zone << " " << c.day;
  }
  // Impossible dates are refused, not rolled over: 2026 has no 29 February.
  for (const char* bad : {"", "2026-02-29", "2024-04-31", "2026-13-01", "2026-1-01", "today",
                          "2026-01-01 00:00:00"}) {
    EXPECT_FALSE(utc_range_of_local_day(bad)) << bad;
  }
}

}  // namespace
}  // namespace tallyforge
