#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tallyforge::testing {

// What a thermal printer would make of a byte stream: the raster image it would print,
// whether it cut, and how often it pulsed the drawer. Throws on a byte it does not know,
// so that a stray command shows as a failure rather than as garbage on paper.
struct Printout {
  bool initialised = false;
  int row_bytes = 0;
  int height = 0;
  int bands = 0;
  std::vector<std::uint8_t> bits;
  bool cut = false;
  int drawer_pulses = 0;
  bool drawer_before_image = false;
};

Printout read_escpos(const std::string& bytes);

}  // namespace tallyforge::testing
