/*
 * Asks an HTTPS server for its version text, and when that sorts after the program's own,
 * downloads the new executable and its signature and swaps the file in. The steps run in a fixed
 * order and the first that fails ends the check with its own outcome, so the replacement comes
 * last, after the signature has verified. One options object serves the three requests and is
 * adjusted between them.
 */
#include "update/update_check.hpp"

#include <iostream>

#include "log.hpp"
#include "platform/files.hpp"
#include "text/trim.hpp"
#include "update/https_client.hpp"
#include "update/replace_executable.hpp"
#include "update/signature.hpp"
#include "update/version_order.hpp"
#include "version.hpp"

namespace tallyforge {
namespace {

UpdateOutcome run_check(const UpdateConfig& config, std::ostream& out) {
  // The slashes are stripped because the version path brings its own. The executable's resource is
  // joined without a separator, so it must start with a slash.
  std::string base = config.base_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  HttpsOptions options;
  options.extra_ca_file = config.extra_ca_file;
  options.total_limit = config.version_limit;

  // Only an HTTPS server can be asked; any other address counts as no server.
  const bool https = base.rfind("https://", 0) == 0;
  const HttpsReply version = https ? https_get(base + "/version.txt", options) : HttpsReply{};
  if (!version.answered) {
    out << "Server offline, skipping update check." << std::endl;
    return UpdateOutcome::Offline;
  }
  // Untrimmed, a body of "v1.5" plus a newline would sort after "v1.5" and count as newer. A blank
  // body becomes empty, which is_newer_version turns down, so it ends as UpToDate.
  const std::string latest(trim(version.body));
  if (!is_newer_version(latest, config.current_version)) {
    out << "You are up to date!" << std::endl;
    return UpdateOutcome::UpToDate;
  }
  out << "New version (" << latest << ") found! Downloading..." << std::endl;

  options.total_limit = config.download_limit;
  const std::string executable_url = base + std::string(config.executable_resource);
  const HttpsReply download = https_get(executable_url, options);
  if (!download.answered || !download.complete) {
    log_line("Download failed: " + download.error);
    return UpdateOutcome::DownloadFailed;
  }
  // Nothing is written unless the publisher's signature covers these very bytes.
  options.max_bytes = 4096;
  // The 4096 byte cap is set after the executable has arrived, since the same options would have
  // cut that download short.
  const HttpsReply signature = https_get(executable_url + ".sig", options);
  // The empty key is tested before verification, so a configuration without a key can never
  // install a download.
  if (!signature.complete || config.public_key.empty() ||
      !signature_verifies(download.body, signature.body, config.public_key)) {
    return UpdateOutcome::Rejected;
  }
  if (config.target.empty() || !replace_executable(config.target, download.body)) {
    return UpdateOutcome::Rejected;
  }
  out << "Update successful! Please run the app again." << std::endl;
  return UpdateOutcome::Replaced;
}

}  // namespace

UpdateOutcome check_for_update(const UpdateConfig& config, std::ostream& out) {
  try {
    return run_check(config, out);
  } catch (const std::exception&) {
    return UpdateOutcome::Rejected;
  }
}

// The outcome is dropped, so start-up goes on the same way after a failed check as after a
// replacement. The time limits keep their defaults of 10 and 600 seconds.
void update_at_start(const Settings& settings) {
  const UpdateConfig config{.base_url = settings.update_url,
                            .public_key = settings.update_public_key,
                            .extra_ca_file = settings.update_cafile,
                            .target = platform::running_executable(),
                            .executable_resource = platform::kExecutableResource,
                            .current_version = kVersion};
  check_for_update(config, std::cout);
}

}  // namespace tallyforge
