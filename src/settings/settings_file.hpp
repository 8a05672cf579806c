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
// std::runtime_error naming the file when it cannot be read or is not an object.
nlohmann::ordered_json read_settings_file(const std::filesystem::path& file);

// Writes the keys of `keys` into the file durably, keeping every other key. Throws
// std::runtime_error "<what> cannot be saved: …" when the file cannot be written.
void save_settings_keys(const std::filesystem::path& file, const nlohmann::ordered_json& keys,
                        const std::string& what);

}  // namespace tallyforge
