#pragma once

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "settings/settings.hpp"

namespace tallyforge {

struct UpdateConfig {
  std::string base_url;    // HTTPS, without a trailing slash
  std::string public_key;  // base64 Ed25519 key that signs releases
  std::string extra_ca_file;
  std::filesystem::path target;  // the executable file to replace
  std::string_view executable_resource;
  std::string_view current_version;
  std::chrono::seconds version_limit{10};
  std::chrono::seconds download_limit{600};
};

enum class UpdateOutcome { Offline, UpToDate, DownloadFailed, Rejected, Replaced };

// Asks the server for its latest version and, when it is newer, replaces the target
// with the download, only if the download's signature verifies. Progress lines go to
// `out`, the download failure to the log. Never throws.
UpdateOutcome check_for_update(const UpdateConfig& config, std::ostream& out);

// The first step of start-up: the check with the program's settings, on its own file.
void update_at_start(const Settings& settings);

}  // namespace tallyforge
