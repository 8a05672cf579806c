#pragma once

#include <span>
#include <string_view>

namespace tallyforge {

// A file compiled into the executable; path is relative to the folder it came from,
// with forward slashes.
struct EmbeddedFile {
  std::string_view path;
  std::string_view bytes;
};

}  // namespace tallyforge
