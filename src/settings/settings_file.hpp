#pragma once

// settings.json as a JSON document, for the settings layer's own files: the strings of
// settings.hpp and the printer's settings read and write the same object.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace tallyforge {

// The file's text as an object; throws std::runtime_error naming the file when it is
// anything else.
nlohmann::ordered_json parse_settings(const std::string& text, const std::filesystem::path& file);

// The settings file as an object; an absent file is an empty object. Throws
// std::runtime_error naming the file when it cannot be read or is not an object. Start-up
// reads it so: a file that is not JSON may hold the passphrase, and stops it.
nlohmann::ordered_json read_settings_file(const std::filesystem::path& file);

// The same for the settings that the page shows and the printer uses, read while the
// program runs: a file that is not an object is reported once on standard error and reads
// as this process last read or wrote it (an empty object when it never did), so that the
// settings screens still open. Throws std::runtime_error when the file cannot be read.
nlohmann::ordered_json read_settings_or_last_read(const std::filesystem::path& file);

// Writes the keys of `keys` into the file durably, keeping every other key. A file that
// is not an object is never written over: it is renamed to <file>.broken-YYYYMMDD-HHMMSS
// beside it (a line on standard error says so) and the file is written again from what
// this process last read or wrote of it, passphrase included, with the keys. Throws
// std::runtime_error "<what> cannot be saved: …" when the file cannot be written.
void save_settings_keys(const std::filesystem::path& file, const nlohmann::ordered_json& keys,
                        const std::string& what);

}  // namespace tallyforge
