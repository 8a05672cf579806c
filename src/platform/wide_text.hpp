#pragma once

// Windows speaks UTF-16; the rest of the program speaks UTF-8. Windows only.

#include <string>
#include <string_view>

namespace tallyforge::platform {

// Each sequence that is not valid UTF-8, or UTF-16 (a lone surrogate), comes out as the
// replacement character U+FFFD, as Windows' own conversions do: a text from the page or
// the system is still shown and sent, and a name with a broken byte matches nothing
// rather than another name. Both throw std::length_error for a text that, before or after,
// is longer than Windows counts (INT_MAX units).
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

}  // namespace tallyforge::platform
