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

}  // namespace tallyforge
