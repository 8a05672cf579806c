#include "app/local_date.hpp"

#include <array>
#include <cstdio>

#include "platform/clock.hpp"

namespace tallyforge {
namespace {

// Reads `width` digits at text[at]; -1 when they are not all digits.
int digits(std::string_view text, std::size_t at, std::size_t width) {
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string local_date(std::string_view utc) {
  if (utc.size() != 19 || utc[4] != '-' || utc[7] != '-' || utc[10] != ' ' || utc[13] != ':' ||
      utc[16] != ':') {
    return std::string(utc);
  }
  const std::array<int, 6> parts{digits(utc, 0, 4),  digits(utc, 5, 2),  digits(utc, 8, 2),
                                 digits(utc, 11, 2), digits(utc, 14, 2), digits(utc, 17, 2)};
  for (const int part : parts) {
    if (part < 0) return std::string(utc);
  }
  std::tm calendar{};
  calendar.tm_year = parts[0] - 1900;
  calendar.tm_mon = parts[1] - 1;
  calendar.tm_mday = parts[2];
  calendar.tm_hour = parts[3];
  calendar.tm_min = parts[4];
  calendar.tm_sec = parts[5];
  const std::tm local = platform::local_time(platform::from_utc(calendar));
  std::array<char, 32> text{};
  const int n =
      std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                    local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return {text.data(), static_cast<std::size_t>(n)};
}

}  // namespace tallyforge
