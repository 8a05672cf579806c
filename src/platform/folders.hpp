#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tallyforge::platform {

// The folder that holds the store: the user's data folder joined with "tallyforge",
// or "./tallyforge" when the system names none. Created with its parents each time it
// is asked for; a failure to create it shows later as a failure to open the store.
std::filesystem::path app_data_dir();

// The user's cache folder joined with "tallyforge": what can be thrown away.
std::filesystem::path cache_dir();

// The folder that holds settings.json; not created here.
std::filesystem::path config_dir();

// Writes a file readable and writable by its owner only, replacing any earlier one
// in a single rename so that a crash never leaves half a file behind.
void write_private_file(const std::filesystem::path& file, const std::string& content);

// The file's content, or nothing when there is no file. Throws std::system_error when
// it exists and cannot be read. On Windows a file that another process is replacing at
// that moment can refuse to open for a few milliseconds; that refusal is waited out for
// a short, bounded time before it counts as a failure.
std::optional<std::string> read_file_if_present(const std::filesystem::path& file);

// Reads the file, hands its content to change (nothing when there is no file) and
// writes what change returns as write_private_file does (nothing: the file stays as it
// is). Processes doing this to one file at the same time take turns, each seeing what
// the one before wrote; the turn is an exclusive lock on "<file>.lock" beside it.
// Throws std::system_error when the file cannot be read, locked or written.
using FileChange = std::function<std::optional<std::string>(const std::optional<std::string>&)>;
void update_private_file(const std::filesystem::path& file, const FileChange& change);

}  // namespace tallyforge::platform
