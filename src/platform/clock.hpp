#pragma once

#include <ctime>

namespace tallyforge::platform {

// The PC's local calendar time at an instant.
std::tm local_time(std::time_t when);

// The instant of a calendar time given in UTC.
std::time_t from_utc(const std::tm& utc);

}  // namespace tallyforge::platform
