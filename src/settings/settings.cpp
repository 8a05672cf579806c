#include "settings/settings.hpp"

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/environment.hpp"
#include "platform/folders.hpp"
#include "platform/random.hpp"
#include "settings/settings_file.hpp"
#include "text/hex.hpp"

namespace tallyforge {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Entry {
  std::string Settings::*field;
  const char* env;
  const char* key;
  // Read once, then removed from the environment: the web view's processes would
  // otherwise inherit it.
  bool secret;
};

constexpr std::array kEntries{
    Entry{&Settings::passphrase, "TALLYFORGE_PASSPHRASE", "passphrase", true},
    Entry{&Settings::update_url, "TALLYFORGE_UPDATE_URL", "update_url", false},
    Entry{&Settings::update_public_key, "TALLYFORGE_UPDATE_PUBKEY", "update_public_key", false},
    Entry{&Settings::update_cafile, "TALLYFORGE_UPDATE_CAFILE", "update_cafile", false},
    Entry{&Settings::backup_dir, "TALLYFORGE_BACKUP_DIR", "backup_dir", false},
};

std::string random_passphrase() {
  std::array<unsigned char, 32> bytes{};
  if (!platform::secure_random(bytes.data(), bytes.size())) {
    throw std::runtime_error("the system's random generator failed");
  }
  std::string text;
  append_hex(text, bytes.data(), bytes.size());
  return text;
}

}  // namespace

Json parse_settings(const std::string& text, const fs::path& file) {
  Json parsed = Json::parse(text, nullptr, false);
  if (!parsed.is_object()) throw std::runtime_error(file.string() + " is not a JSON object");
  return parsed;
}

Json read_settings_file(const fs::path& file) {
  std::optional<std::string> text;
  try {
    text = platform::read_file_if_present(file);
  } catch (const std::system_error&) {
    throw std::runtime_error("cannot read " + file.string());
  }
  return text ? parse_settings(*text, file) : Json::object();
}

void save_settings_keys(const fs::path& file, const Json& keys, const std::string& what) {
  try {
    // The file's other keys, the passphrase first of all, are written back as they were
    // read, under the same turn as the passphrase's first writing takes.
    platform::update_private_file(
        file, [&](const std::optional<std::string>& text) -> std::optional<std::string> {
          Json content = text ? parse_settings(*text, file) : Json::object();
          for (const auto& [key, value] : keys.items()) content[key] = value;
          return content.dump(2) + "\n";
        });
  } catch (const std::system_error& e) {
    throw std::runtime_error(what + " cannot be saved: " + e.what());
  }
}

fs::path settings_file(const fs::path& config_dir) { return config_dir / "settings.json"; }

Settings load_settings(const fs::path& config_dir) {
  Settings settings;
  Json file;
  try {
    file = read_settings_file(settings_file(config_dir));
  } catch (const std::exception& e) {
    settings.file_error = e.what();
    file = Json::object();
  }
  for (const auto& entry : kEntries) {
    const char* value = std::getenv(entry.env);
    if (value != nullptr && *value != '\0') {
      settings.*entry.field = value;
      if (entry.secret) platform::remove_environment_variable(entry.env);
    } else if (auto it = file.find(entry.key); it != file.end() && it->is_string()) {
      settings.*entry.field = it->get<std::string>();
    }
  }
  return settings;
}

std::string store_passphrase(Settings& settings, const fs::path& config_dir,
                             const fs::path& store_file) {
  if (!settings.passphrase.empty()) return settings.passphrase;
  const fs::path file = settings_file(config_dir);
  // Never write over a settings file that could not be read: it may hold the passphrase.
  if (!settings.file_error.empty()) throw std::runtime_error(settings.file_error);
  // Two first starts at once take turns here: the first writes a passphrase, the second
  // finds it in the file and uses it, so the store is never keyed with one that is lost.
  std::string chosen;
  platform::update_private_file(
      file, [&](const std::optional<std::string>& text) -> std::optional<std::string> {
        Json content = text ? parse_settings(*text, file) : Json::object();
        if (const auto it = content.find("passphrase");
            it != content.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
          chosen = it->get<std::string>();
          return std::nullopt;
        }
        if (fs::exists(store_file)) {
          throw std::runtime_error(
              "no store passphrase is set (TALLYFORGE_PASSPHRASE or \"passphrase\" in " +
              file.string() + ")");
        }
        chosen = random_passphrase();
        content["passphrase"] = chosen;
        return content.dump(2) + "\n";
      });
  settings.passphrase = chosen;
  return chosen;
}

}  // namespace tallyforge
