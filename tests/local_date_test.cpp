#include "app/local_date.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_store.hpp"

namespace tallyforge {
namespace {

// The conversion must agree with the store's own datetime(x, 'localtime'), summer time
// included, in zones that change on the hour and on the half hour, and in the shop's own.
TEST(LocalDate, AgreesWithTheStoresLocaltimeModifier) {
  testing::TestStore t;
  const char* old_tz = std::getenv("TZ");
  const std::string saved = old_tz != nullptr ? old_tz : "";
  for (const char* zone : {"Europe/Paris", "Africa/Algiers", "America/St_Johns", "UTC"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    LocalDates converter;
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
  if (old_tz != nullptr) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
}  // namespace tallyforge
