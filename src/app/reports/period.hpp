#pragma once

#include <string>
#include <string_view>

#include "store/statement.hpp"

namespace tallyforge {

// A statistics period and how far back it reaches: fixed statement text chosen by the
// key, never built from the arguments. The custom period's dates are values, and they are
// bound.
struct Period {
  std::string_view key;
  const char* since;  // nullptr for the custom period
};

// The period of a key; any other key is the last 24 hours.
const Period& period_for(const std::string& key);

// The condition that a row's date column falls in the period.
std::string date_condition(const Period& period, std::string_view column);

// The custom period's dates, bound to a statement made with date_condition.
struct Bounds {
  bool custom = false;
  std::string from;
  std::string to;
  void bind_to(Statement& s) const {
    if (custom) s.bind(from, to);
  }
};

// The bounds of a period: the custom dates as stored text, the end date's whole day in.
// Custom dates must be days from 2000 to 2100 (a start may carry a time of its day) with
// the end not before the start; an empty date leaves that side open, as a half-typed date
// field sends it.
Bounds bounds_for(const Period& period, const std::string& start_date, const std::string& end_date);

}  // namespace tallyforge
