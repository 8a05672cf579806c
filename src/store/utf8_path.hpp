#pragma once

#include <filesystem>
#include <string>

namespace tallyforge {

// A path as SQLite takes file names on every system: UTF-8. On Windows path::string()
// gives the ANSI code page instead, which cannot spell every user's folder.
inline std::string utf8_path(const std::filesystem::path& file) {
  const std::u8string text = file.u8string();
  return {text.begin(), text.end()};
}

}  // namespace tallyforge
