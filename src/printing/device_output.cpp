/*
 * Tells port names and paths from other printer names by their text alone, without touching a
 * device.
 */
#include "printing/device_output.hpp"

#include <algorithm>
#include <cctype>

namespace tallyforge::printing {

bool is_port_name(std::string_view printer) {
  if (printer.size() < 4 || printer.size() > 6) return false;
  std::string prefix(printer.substr(0, 3));
  std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (prefix != "COM" && prefix != "LPT") return false;
  const std::string_view number = printer.substr(3);
  // The length check leaves one to three characters here, so front is valid and stoi cannot
  // overflow; "lpt1" passes, "COM01" and "COM256" do not.
  if (number.front() == '0' ||
      !std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return false;
  }
  return std::stoi(std::string(number)) <= 255;
}

bool names_a_path(std::string_view printer) {
  return printer.find_first_of("/\\") != std::string_view::npos || is_port_name(printer);
}

}  // namespace tallyforge::printing
