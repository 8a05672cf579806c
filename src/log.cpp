/*
 * Builds each line whole, prefix, message and newline, before one insertion into standard error;
 * the fatal path then exits.
 */
#include "log.hpp"

#include <array>
#include <cstdlib>
#include <iostream>

#include "platform/clock.hpp"

namespace tallyforge {

std::string log_prefix(std::time_t when) {
  const std::tm local = platform::local_time(when);
  std::array<char, 32> text{};
  // Returns 20 for a four-digit year, terminator excluded, so 32 bytes leave room.
  const auto n = std::strftime(text.data(), text.size(), "%Y/%m/%d %H:%M:%S ", &local);
  return {text.data(), n};
}

void log_line(std::string_view message) {
  std::string line = log_prefix(std::time(nullptr));
  line.append(message);
  line.push_back('\n');
  std::cerr << line << std::flush;
}

void log_fatal(std::string_view message) {
  log_line(message);
  std::exit(1);
}

}  // namespace tallyforge
