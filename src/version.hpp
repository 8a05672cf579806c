#pragma once

#include <string_view>

namespace tallyforge {

// The program's own version; the update check compares the server's text with it.
inline constexpr std::string_view kVersion = "v1.5";

}  // namespace tallyforge
