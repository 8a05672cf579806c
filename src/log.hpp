#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace tallyforge {

// "YYYY/MM/DD HH:MM:SS " in local time: the prefix of every log line.
std::string log_prefix(std::time_t when);

// One log line on standard error.
void log_line(std::string_view message);

// One log line on standard error, then exit status 1.
[[noreturn]] void log_fatal(std::string_view message);

}  // namespace tallyforge
