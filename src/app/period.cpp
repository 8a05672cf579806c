/*
 * Looks up a period by key and builds its SQL condition: a fixed period computes its start in SQL,
 * while "custom", marked by a null `since`, leaves two placeholders for its dates.
 */
#include "app/period.hpp"

#include <array>

namespace tallyforge {
namespace {

// The last entry must stay "24h": period_for falls back to it for an unknown key.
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
  return Bounds{period.since == nullptr, start_date, end_date + " 23:59:59"};
}

}  // namespace tallyforge
