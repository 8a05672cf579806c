#include <windows.h>

#include <cstdlib>
#include <system_error>

#include "platform/folders.hpp"
#include "platform/windows_files.hpp"

namespace tallyforge::platform {
namespace {

namespace fs = std::filesystem;

// A variable naming a folder, read as UTF-16 so that a user name outside the ANSI code
// page survives.
fs::path folder_from_env(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  if (value == nullptr || *value == L'\0') return {};
  return fs::path(value);
}

fs::path in_folder_or_here(const wchar_t* variable) {
  fs::path base = folder_from_env(variable);
  if (base.empty()) base = ".";
  return base / "tallyforge";
}

void make_folders(const fs::path& folder) {
  std::error_code ignored;
  fs::create_directories(folder, ignored);
}

[[noreturn]] void fail(const fs::path& file) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), file.string());
}

// Refusals that a file being replaced by MoveFileExW in another process gives for a
// moment: the old file is pending deletion, or its handle is still open.
bool replacement_in_progress(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION || error == ERROR_DELETE_PENDING;
}

// How long a refusal of that kind is waited out: far longer than a rename takes, short
// enough that a file that truly cannot be read fails at once to the eye.
constexpr DWORD kReplacementWaitMs = 2000;
constexpr DWORD kRetryStepMs = 5;

}  // namespace

std::optional<std::string> read_file_if_present(const fs::path& file) {
  WindowsHandle in;
  for (DWORD waited = 0;; waited += kRetryStepMs) {
    // Sharing deletion lets a writer rename over the file while it is read here.
    in = adopt_handle(CreateFileW(file.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (in) break;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    if (!replacement_in_progress(error) || waited >= kReplacementWaitMs) fail(file);
    Sleep(kRetryStepMs);
  }
  std::string content;
  char chunk[4096];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(in.get(), chunk, sizeof chunk, &n, nullptr)) fail(file);
    if (n == 0) return content;
    content.append(chunk, n);
  }
}

fs::path app_data_dir() {
  fs::path folder = in_folder_or_here(L"LOCALAPPDATA");
  make_folders(folder);
  return folder;
}

// Windows keeps caches in the same per-user local folder as the program's data.
fs::path cache_dir() { return in_folder_or_here(L"LOCALAPPDATA"); }

fs::path config_dir() { return in_folder_or_here(L"APPDATA"); }

// The user's profile folders are readable by that user (and the system) only, so the
// file needs no rights of its own beyond what it inherits there.
void write_private_file(const fs::path& file, const std::string& content) {
  make_folders(file.parent_path());
  const fs::path temporary = fs::path(file).concat(".tmp");
  {
    const WindowsHandle out =
        adopt_handle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out || !write_all(out.get(), content) || !FlushFileBuffers(out.get())) fail(temporary);
  }
  // A reader without FILE_SHARE_DELETE (another program, a virus scanner) holds the old
  // file for a moment: the same bounded wait as reading.
  for (DWORD waited = 0;; waited += kRetryStepMs) {
    if (MoveFileExW(temporary.c_str(), file.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return;
    }
    if (!replacement_in_progress(GetLastError()) || waited >= kReplacementWaitMs) fail(file);
    Sleep(kRetryStepMs);
  }
}

void update_private_file(const fs::path& file, const FileChange& change) {
  make_folders(file.parent_path());
  const fs::path lock_file = fs::path(file).concat(".lock");
  const WindowsHandle lock =
      adopt_handle(CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!lock) fail(lock_file);
  OVERLAPPED whole{};
  if (!LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    fail(lock_file);
  }
  // Closing the handle at the end of the scope releases the lock.
  if (const auto content = change(read_file_if_present(file))) write_private_file(file, *content);
}

}  // namespace tallyforge::platform
