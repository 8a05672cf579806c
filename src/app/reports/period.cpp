#include "app/reports/period.hpp"

#include <array>

#include "app/local_date.hpp"
#include "app/operation_error.hpp"

namespace tallyforge {
namespace {

constexpr std::array kPeriods{
    Period{"1m", "datetime('now', '-1 month')"},
    Period{"7d", "datetime('now', '-7 days')"},
    Period{"custom", nullptr},
    Period{"24h", "datetime('now', '-1 day')"},
};

}  // namespace

const Period& period_for(const std::string& key) {
  for (const auto& p : kPeriods) {
    if (p.key == key) return p;
  }
  return kPeriods.back();
}

std::string date_condition(const Period& period, std::string_view column) {
  const std::string c(column);
  if (period.since == nullptr) return c + " >= ? AND " + c + " <= ?";
  return c + " >= " + period.since;
}

Bounds bounds_for(const Period& period, const std::string& start_date,
                  const std::string& end_date) {
  const bool custom = period.since == nullptr;
  if (custom) {
    // A day, or a day and a time of it: the totals are asked for periods that start
    // within an hour too.
    const auto fits = [](const std::string& date) {
      return date.empty() ||
             (is_shop_day(date.substr(0, 10)) && (date.size() == 10 || utc_seconds(date)));
    };
    if (!fits(start_date) || !fits(end_date) ||
        (!start_date.empty() && !end_date.empty() &&
         end_date.substr(0, 10) < start_date.substr(0, 10))) {
      throw OperationError("invalid dates '" + start_date + "' to '" + end_date +
                           "': expected days from " + std::string(kFirstShopDay) + " to " +
                           std::string(kLastShopDay) + ", the end not before the start");
    }
  }
  return Bounds{custom, start_date, end_date + " 23:59:59"};
}

}  // namespace tallyforge
