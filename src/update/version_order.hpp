#pragma once

#include <string_view>

namespace tallyforge {

// Whether the server's version text names a version after ours. Versions compare as
// texts, byte by byte, so "v1.6" and "v2.0" come after "v1.5" and "v1.10" before it.
inline bool is_newer_version(std::string_view latest, std::string_view current) {
  return !latest.empty() && latest > current;
}

}  // namespace tallyforge
