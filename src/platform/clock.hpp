#pragma once

#include <ctime>

namespace tallyforge::platform {

// The PC's local calendar time at an instant.
std::tm local_time(std::time_t when);

}  // namespace tallyforge::platform
