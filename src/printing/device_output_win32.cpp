#include <windows.h>

#include <algorithm>

#include "platform/windows_files.hpp"
#include "printing/device_output.hpp"
#include "printing/windows_text.hpp"

namespace tallyforge::printing {
namespace {

using platform::adopt_handle;
using platform::WindowsHandle;

// Devices are named in the \\.\ namespace; a port's plain name reaches only COM1 to COM9.
bool names_a_device(const std::string& path) {
  return is_port_name(path) || path.starts_with("\\\\.\\");
}

std::wstring file_name(const std::string& path) {
  return is_port_name(path) ? L"\\\\.\\" + to_wide(path) : to_wide(path);
}

[[noreturn]] void stopped(const std::string& path, DWORD error) {
  throw PrintError("the receipt printer " + path +
                   " stopped taking bytes: " + system_message(error));
}

}  // namespace

void write_to_path(const std::string& path, std::string_view bytes, const Deadline& deadline) {
  // Overlapped: a write that the printer does not take can be waited for with a limit,
  // then cancelled.
  const WindowsHandle out = adopt_handle(
      CreateFileW(file_name(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, names_a_device(path) ? OPEN_EXISTING : OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr));
  if (!out) {
    throw PrintError("the receipt printer " + path +
                     " cannot be opened: " + system_message(GetLastError()));
  }
  const WindowsHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!done) stopped(path, GetLastError());
  while (!bytes.empty()) {
    OVERLAPPED request{};
    // At the end of a file, after whatever was appended meanwhile; devices ignore it.
    request.Offset = request.OffsetHigh = 0xFFFFFFFF;
    request.hEvent = done.get();
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 16));
    if (!WriteFile(out.get(), bytes.data(), chunk, nullptr, &request) &&
        GetLastError() != ERROR_IO_PENDING) {
      stopped(path, GetLastError());
    }
    DWORD written = 0;
    if (WaitForSingleObject(done.get(), static_cast<DWORD>(deadline.milliseconds_left())) ==
        WAIT_TIMEOUT) {
      CancelIoEx(out.get(), &request);
      // The request must be over before its OVERLAPPED goes.
      GetOverlappedResult(out.get(), &request, &written, TRUE);
      deadline.expire();
    }
    if (!GetOverlappedResult(out.get(), &request, &written, FALSE)) stopped(path, GetLastError());
    if (written == 0) stopped(path, ERROR_WRITE_FAULT);
    bytes.remove_prefix(written);
  }
}

}  // namespace tallyforge::printing
