#pragma once

// Windows speaks UTF-16; the rest of the program speaks UTF-8.

#include <string>
#include <string_view>

namespace tallyforge::webview2 {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

}  // namespace tallyforge::webview2
