#pragma once

#include <string>

#include "app/reports/period.hpp"

namespace tallyforge {

// Stored dates from `from` to `to`, both included; an empty range when from > to.
struct DateRange {
  std::string from;
  std::string to;
};

// A period's stored dates split at whole UTC hours: the hours it holds whole, which the
// sums kept in sale_hours answer for, and the seconds before the first of them, which are
// read sale by sale. A period that does not end at the end of a UTC hour (a custom one in
// a zone whose offset is not whole hours), holds no whole hour, or is open at its start,
// is all head.
struct HourSplit {
  DateRange hours;  // spans "YYYY-MM-DD HH"
  DateRange head;
};

HourSplit split_at_hours(const Bounds& bounds);

}  // namespace tallyforge
