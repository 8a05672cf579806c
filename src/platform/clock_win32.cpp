/*
 * Converts an instant to local calendar fields.
 */
#include <ctime>

#include "platform/clock.hpp"

namespace tallyforge::platform {

std::tm local_time(std::time_t when) {
  std::tm local{};
  // The destination comes first here, the reverse of localtime_r.
  localtime_s(&local, &when);
  return local;
}

}  // namespace tallyforge::platform
