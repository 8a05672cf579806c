#pragma once

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace tallyforge::platform {

struct CloseWindowsHandle {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
// An open Win32 file, closed when it goes; empty when the open failed.
using WindowsHandle = std::unique_ptr<void, CloseWindowsHandle>;

inline WindowsHandle adopt_handle(HANDLE handle) {
  return WindowsHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// Writes all the bytes; WriteFile takes at most 4 GiB a call. False with GetLastError
// set when a write fails.
inline bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace tallyforge::platform
