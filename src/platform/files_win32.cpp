#include <windows.h>

#include <cerrno>
#include <utility>

#include "platform/files.hpp"
#include "platform/windows_files.hpp"

namespace tallyforge::platform {
namespace {

WindowsHandle open_for_writing(const std::filesystem::path& file, DWORD disposition,
                               DWORD sharing) {
  return adopt_handle(CreateFileW(file.c_str(), GENERIC_WRITE, sharing, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The callers report failures through errno, as on the other systems.
bool failed() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EACCES;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_NOT_SAME_DEVICE:
      errno = EXDEV;
      break;
    default:
      errno = EIO;
  }
  return false;
}

bool close_checked(WindowsHandle handle) { return CloseHandle(handle.release()) || failed(); }

}  // namespace

std::filesystem::path running_executable() {
  // A name that fills the buffer may have been cut short: try again with twice the room,
  // up to the longest path that Windows allows.
  for (std::wstring name(MAX_PATH, L'\0');; name.resize(name.size() * 2)) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    if (name.size() > 32768) return {};
  }
}

// Windows runs any file whose name ends in .exe: there is no mode to set.
bool write_executable(const std::filesystem::path& file, std::string_view bytes) {
  WindowsHandle handle = open_for_writing(file, CREATE_ALWAYS, FILE_SHARE_READ);
  if (!handle) return failed();
  const bool ok = write_all(handle.get(), bytes) && FlushFileBuffers(handle.get());
  if (!ok) failed();
  return close_checked(std::move(handle)) && ok;
}

bool remove_file(const std::filesystem::path& file) {
  return DeleteFileW(file.c_str()) || failed();
}

// Like rename on the other systems, an existing file under the new name is replaced.
bool rename_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
         failed();
}

bool copy_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  return CopyFileW(from.c_str(), to.c_str(), TRUE) || failed();
}

// Flushing needs a handle with write access; the file may be open elsewhere meanwhile.
bool sync_file(const std::filesystem::path& file) {
  WindowsHandle handle =
      open_for_writing(file, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (!handle) return failed();
  const bool flushed = FlushFileBuffers(handle.get()) || failed();
  return close_checked(std::move(handle)) && flushed;
}

// The rename waits until the file system has recorded it.
bool publish_file(const std::filesystem::path& temporary, const std::filesystem::path& final_name) {
  return sync_file(temporary) && rename_file(temporary, final_name);
}

bool link_file(const std::filesystem::path& file, const std::filesystem::path& second_name) {
  return CreateHardLinkW(second_name.c_str(), file.c_str(), nullptr) || failed();
}

bool hide_file(const std::filesystem::path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return failed();
  return SetFileAttributesW(file.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN) || failed();
}

}  // namespace tallyforge::platform
