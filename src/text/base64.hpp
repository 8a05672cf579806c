#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/trim.hpp"

namespace tallyforge {
namespace base64_detail {

inline int sextet_of(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace base64_detail

// Standard base64 with padding; white space around the text is ignored, anything else
// that is not base64 gives nothing.
inline std::optional<std::string> decode_base64(std::string_view text) {
  text = trim(text);
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
  text.remove_suffix(padding);

  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int pending = 0;
  for (const char c : text) {
    const int sextet = base64_detail::sextet_of(c);
    if (sextet < 0) return std::nullopt;  // also a '=' before the end
    bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      out.push_back(static_cast<char>((bits >> pending) & 0xFF));
    }
  }
  return out;
}

}  // namespace tallyforge
