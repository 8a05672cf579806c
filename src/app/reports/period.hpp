#pragma once

#include <string>
#include <string_view>

#include "store/connection.hpp"
#include "store/statement.hpp"

namespace tallyforge {

// The stored times (UTC, "YYYY-MM-DD HH:MM:SS") a statistics period covers, both ends
// included. Every reader meets them through the named parameters :from and :to.
struct Bounds {
  std::string key;  // "24h", "7d", "1m" or "custom"
  bool custom = false;
  std::string from;
  std::string to;

  void bind_to(Statement& s) const { s.bind_named(":from", from).bind_named(":to", to); }
};

// The end of a period that has none.
inline constexpr std::string_view kOpenEnd = "9999-12-31 23:59:59";

// The condition that a stored time column falls within the bounds.
std::string within_bounds(std::string_view column);

// The bounds of a period. The fixed periods (any key but "custom" and the three others is
// the last 24 hours) are rolling windows ending now, with no end, as a clock set back
// may have stored a sale a little ahead. A custom period runs over the PC's local
// calendar days start_date to end_date, whole: the day close and the chart's days are the
// same days. Its dates must be days from 2000 to 2100 (a start may carry a local time of
// its day), the end not before the start; an empty date leaves that side open, as a
// half-typed date field sends it.
Bounds bounds_for(Connection& c, const std::string& key, const std::string& start_date,
                  const std::string& end_date);

}  // namespace tallyforge
