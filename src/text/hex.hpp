#pragma once

#include <cstddef>
#include <string>

namespace tallyforge {

// Appends the bytes to text as lower-case hexadecimal digits, two a byte.
inline void append_hex(std::string& text, const unsigned char* bytes, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 15]);
  }
}

}  // namespace tallyforge
