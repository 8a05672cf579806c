/*
 * Expands one run per loop turn, checking the input and room left before each append, so the
 * output never outgrows `size`.
 */
#include "printing/packbits.hpp"

namespace tallyforge::printing {

std::optional<std::string> unpack_bits(std::string_view packed, std::size_t size) {
  std::string out;
  out.reserve(size);
  std::size_t at = 0;
  while (at < packed.size()) {
    const auto count = static_cast<unsigned char>(packed[at++]);
    if (count == 128) continue;
    if (count < 128) {
      const std::size_t length = count + 1U;
      // Neither subtraction can wrap: `at` stays within `packed`, and `out` within `size`.
      if (packed.size() - at < length || size - out.size() < length) return std::nullopt;
      out.append(packed.substr(at, length));
      at += length;
    } else {
      // Count 255 gives 2 copies, 129 gives 128.
      const std::size_t length = 257U - count;
      if (at == packed.size() || size - out.size() < length) return std::nullopt;
      out.append(length, packed[at++]);
    }
  }
  if (out.size() != size) return std::nullopt;
  return out;
}

}  // namespace tallyforge::printing
