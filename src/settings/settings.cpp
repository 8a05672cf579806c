#include "settings/settings.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>

#include "log.hpp"
#include "platform/clock.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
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

// What this process last read from or wrote to each settings file. A file that stops
// being JSON while the program runs (a hand edit gone wrong) is written again from it,
// with the passphrase that opened the store, instead of blocking every settings screen.
class LastRead {
 public:
  void keep(const fs::path& file, const Json& content) {
    const std::lock_guard lock(mutex_);
    contents_[file.string()] = content;
    reported_.erase(file.string());
  }
  [[nodiscard]] Json content(const fs::path& file) {
    const std::lock_guard lock(mutex_);
    const auto it = contents_.find(file.string());
    return it == contents_.end() ? Json::object() : it->second;
  }
  // True the first time a file is found broken since it was last read or written whole:
  // one line on standard error, not one for each read.
  bool first_report(const fs::path& file) {
    const std::lock_guard lock(mutex_);
    return reported_.insert(file.string()).second;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Json> contents_;
  std::set<std::string> reported_;
};

LastRead& last_read() {
  static LastRead files;
  return files;
}

std::optional<std::string> settings_text(const fs::path& file) {
  try {
    return platform::read_file_if_present(file);
  } catch (const std::system_error&) {
    throw std::runtime_error("cannot read " + file.string());
  }
}

constexpr std::string_view kBrokenInfix = ".broken-";

// Renames the broken file to <file>.broken-YYYYMMDD-HHMMSS (local time), beside it, and
// returns that name. It may hold the passphrase: it is moved, never written over.
fs::path keep_aside(const fs::path& file) {
  const std::tm now = platform::local_time(std::time(nullptr));
  std::array<char, 32> stamp{};
  stamp[std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &now)] = '\0';
  const std::string base = file.filename().string() + std::string(kBrokenInfix) + stamp.data();
  fs::path aside = file.parent_path() / base;
  for (int n = 2; fs::exists(aside); ++n) {
    aside = file.parent_path() / (base + "-" + std::to_string(n));
  }
  if (!platform::rename_file(file, aside)) {
    throw std::system_error(errno, std::generic_category(), aside.string());
  }
  return aside;
}

// The newest file that keep_aside made of `file`; empty when there is none.
fs::path newest_kept_aside(const fs::path& file) {
  const std::string prefix = file.filename().string() + std::string(kBrokenInfix);
  std::string newest;
  std::error_code error;
  for (fs::directory_iterator it(file.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(prefix) && name > newest) newest = name;
  }
  return newest.empty() ? fs::path() : file.parent_path() / newest;
}

}  // namespace

Json parse_settings(const std::string& text, const fs::path& file) {
  Json parsed = Json::parse(text, nullptr, false);
  if (!parsed.is_object()) throw std::runtime_error(file.string() + " is not a JSON object");
  return parsed;
}

Json read_settings_file(const fs::path& file) {
  const std::optional<std::string> text = settings_text(file);
  if (!text) return Json::object();
  Json content = parse_settings(*text, file);
  last_read().keep(file, content);
  return content;
}

Json read_settings_or_last_read(const fs::path& file) {
  const std::optional<std::string> text = settings_text(file);
  if (!text) return Json::object();
  Json content = Json::parse(*text, nullptr, false);
  if (content.is_object()) {
    last_read().keep(file, content);
    return content;
  }
  if (last_read().first_report(file)) {
    log_line(file.string() +
             " is not a JSON object: the settings as this program last read them are used, and "
             "saving settings keeps the file aside and writes it again");
  }
  return last_read().content(file);
}

void save_settings_keys(const fs::path& file, const Json& keys, const std::string& what) {
  Json written;
  try {
    // The file's other keys, the passphrase first of all, are written back as they were
    // read, under the same turn as the passphrase's first writing takes.
    platform::update_private_file(
        file, [&](const std::optional<std::string>& text) -> std::optional<std::string> {
          written = text ? Json::parse(*text, nullptr, false) : Json::object();
          if (!written.is_object()) {
            const fs::path aside = keep_aside(file);
            written = last_read().content(file);
            log_line(file.string() + " was not a JSON object: kept aside as " + aside.string() +
                     ", and written again with " + what +
                     " and the settings as this program last read them");
          }
          for (const auto& [key, value] : keys.items()) written[key] = value;
          return written.dump(2) + "\n";
        });
  } catch (const std::system_error& e) {
    throw std::runtime_error(what + " cannot be saved: " + e.what());
  }
  last_read().keep(file, written);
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
  if (!settings.passphrase.empty()) {
    if (!settings.file_error.empty()) {
      log_line(settings.file_error +
               "; the passphrase comes from TALLYFORGE_PASSPHRASE, and saving settings keeps the "
               "file aside and writes it again");
    }
    return settings.passphrase;
  }
  const fs::path file = settings_file(config_dir);
  // Never write over a settings file that could not be read, nor make up a passphrase
  // beside it: it may hold the passphrase of the store or of its backups.
  if (!settings.file_error.empty()) {
    throw std::runtime_error(settings.file_error +
                             ": it may hold the store's passphrase, so it is left as it is; mend "
                             "it, put back a copy of it, or give the passphrase in "
                             "TALLYFORGE_PASSPHRASE");
  }
  // Two first starts at once take turns here: the first writes a passphrase, the second
  // finds it in the file and uses it, so the store is never keyed with one that is lost.
  std::string chosen;
  Json content;
  platform::update_private_file(
      file, [&](const std::optional<std::string>& text) -> std::optional<std::string> {
        content = text ? parse_settings(*text, file) : Json::object();
        if (const auto it = content.find("passphrase");
            it != content.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
          chosen = it->get<std::string>();
          return std::nullopt;
        }
        if (fs::exists(store_file)) {
          std::string why =
              "no store passphrase is set (TALLYFORGE_PASSPHRASE or \"passphrase\" in " +
              file.string() + ")";
          if (const fs::path aside = newest_kept_aside(file); !aside.empty()) {
            why += "; " + aside.string() + ", kept aside as it could not be read, may hold it";
          }
          throw std::runtime_error(why);
        }
        chosen = random_passphrase();
        content["passphrase"] = chosen;
        return content.dump(2) + "\n";
      });
  last_read().keep(file, content);
  settings.passphrase = chosen;
  return chosen;
}

}  // namespace tallyforge
