#pragma once

#include <filesystem>
#include <string>

namespace tallyforge {

// The program's settings. Each comes from its environment variable when that is set,
// else from settings.json in the per-user config folder.
struct Settings {
  std::string passphrase;         // TALLYFORGE_PASSPHRASE / "passphrase"
  std::string update_url;         // TALLYFORGE_UPDATE_URL / "update_url"
  std::string update_public_key;  // TALLYFORGE_UPDATE_PUBKEY / "update_public_key"
  std::string update_cafile;      // TALLYFORGE_UPDATE_CAFILE / "update_cafile"
  std::string backup_dir;         // TALLYFORGE_BACKUP_DIR / "backup_dir": a second backup folder
  // Why settings.json could not be read; empty when it was read or does not exist.
  std::string file_error;
};

std::filesystem::path settings_file(const std::filesystem::path& config_dir);

// Takes the passphrase out of the environment once it is read.
Settings load_settings(const std::filesystem::path& config_dir);

// The passphrase of the store at store_file. A first start without one gets a fresh
// random passphrase, kept in settings.json before the store exists. Throws when the
// store exists but no passphrase is set, or when settings.json cannot be read or written.
std::string store_passphrase(Settings& settings, const std::filesystem::path& config_dir,
                             const std::filesystem::path& store_file);

}  // namespace tallyforge
