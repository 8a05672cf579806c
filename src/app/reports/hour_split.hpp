#pragma once

#include <string>

#include "app/reports/period.hpp"
#include "store/connection.hpp"

namespace tallyforge {

// Stored dates from `from` to `to`, both included; an empty range when from > to.
struct DateRange {
  std::string from;
  std::string to;
};

// A period's stored dates split at whole UTC hours: the hours it holds whole, which the
// sums kept in sale_hours answer for, and the seconds before the first of them, which are
// read sale by sale. Every period ends at the end of an hour (a custom one with its last
// day, a fixed one never). A period that holds no whole hour, or whose custom dates are
// not plain stored dates, is all head.
struct HourSplit {
  DateRange hours;  // spans "YYYY-MM-DD HH"
  DateRange head;
};

HourSplit split_at_hours(Connection& c, const Period& where, const Bounds& bounds);

}  // namespace tallyforge
