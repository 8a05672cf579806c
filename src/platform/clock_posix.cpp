/*
 * Converts instants to local calendar fields, and UTC fields to instants.
 */
#include "platform/clock.hpp"

namespace tallyforge::platform {

std::tm local_time(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

std::time_t from_utc(const std::tm& utc) {
  // timegm normalises its argument in place, hence the copy.
  std::tm copy = utc;
  return timegm(&copy);
}

}  // namespace tallyforge::platform
