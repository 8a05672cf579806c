#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tallyforge::platform {

// Name of the executable on the update server, after the base address.
#ifdef _WIN32
inline constexpr std::string_view kExecutableResource = "/tallyforge.exe";
#else
inline constexpr std::string_view kExecutableResource = "/tallyforge";
#endif

// Full path of the running executable's file; empty when it cannot be found.
std::filesystem::path running_executable();

// Creates or empties the file, writes the bytes, makes it executable (0755) and closes
// it. False when any of that fails.
bool write_executable(const std::filesystem::path& file, std::string_view bytes);

bool remove_file(const std::filesystem::path& file);
bool rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies the file's bytes into a new file `to`. False with errno set when any step fails:
// ENOSPC when the disk fills up, where the standard library's copy may say only EIO.
bool copy_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes to disk what the file holds so far, so that its final sync has little left to
// write. False when that fails.
bool sync_file(const std::filesystem::path& file);

// Makes a finished file durable under its final name: syncs its content, renames it
// over final_name and syncs the folder, so that a crash or a pulled disk leaves either
// the whole file or nothing new under that name. False when any step fails.
bool publish_file(const std::filesystem::path& temporary, const std::filesystem::path& final_name);

// Gives the file a second name in the same folder without copying it (a hard link);
// false when that name exists or the file system cannot do it.
bool link_file(const std::filesystem::path& file, const std::filesystem::path& second_name);

// Marks a file hidden where the system knows such a mark; true when done.
bool hide_file(const std::filesystem::path& file);

}  // namespace tallyforge::platform
