#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/windows_files.hpp"
#include "printing/device_output.hpp"
#include "printing/windows_text.hpp"

namespace tallyforge::printing {
namespace {

using platform::adopt_handle;
using platform::to_wide;
using platform::WindowsHandle;

constexpr std::string_view kDeviceSpace = "\\\\.\\";

// A port's plain name reaches only COM1 to COM9; the device namespace reaches them all.
std::wstring file_name(const std::string& printer) {
  return is_port_name(printer) ? to_wide(std::string(kDeviceSpace) + printer) : to_wide(printer);
}

// "the receipt printer <printer> <what>: <reason>", the reason in the system's own words.
[[noreturn]] void fail(RefusalCode code, const std::string& printer, const std::string& what,
                       DWORD error) {
  const std::string reason = system_message(error);
  throw PrintError(code, "the receipt printer " + printer + " " + what + ": " + reason,
                   {{"reason", reason}, {"printer", printer}});
}

[[noreturn]] void stopped(const std::string& printer, DWORD error) {
  fail("printer_write_failed", printer, "stopped taking bytes", error);
}

// Waits for an overlapped request on `file` until the deadline; cancels it then.
bool finish_request(HANDLE file, OVERLAPPED& request, DWORD& done, const Deadline& deadline) {
  if (WaitForSingleObject(request.hEvent, static_cast<DWORD>(deadline.milliseconds_left())) ==
      WAIT_TIMEOUT) {
    CancelIoEx(file, &request);
    // The request must be over before its OVERLAPPED goes.
    GetOverlappedResult(file, &request, &done, TRUE);
    deadline.expire();
  }
  return GetOverlappedResult(file, &request, &done, FALSE) != 0;
}

// Whether the open file for receipts is still what its path was checked to be: no link,
// nobody's second name, and holding only receipts.
void check_receipt_file(const std::string& printer, HANDLE file, HANDLE event,
                        const Deadline& deadline) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      info.nNumberOfLinks != 1) {
    refuse_foreign_file(printer);
  }
  if (info.nFileSizeLow == 0 && info.nFileSizeHigh == 0) return;
  std::array<char, 2> first{};
  OVERLAPPED request{};
  request.hEvent = event;
  DWORD read = 0;
  if ((!ReadFile(file, first.data(), static_cast<DWORD>(first.size()), nullptr, &request) &&
       GetLastError() != ERROR_IO_PENDING) ||
      !finish_request(file, request, read, deadline) || !starts_as_receipts({first.data(), read})) {
    refuse_foreign_file(printer);
  }
}

}  // namespace

bool is_printer_device(const std::string& printer) {
  if (is_port_name(printer)) return true;
  if (!printer.starts_with(kDeviceSpace)) return false;
  std::string name = printer.substr(kDeviceSpace.size());
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return is_port_name(name) || (name.starts_with("pipe\\") && name.size() > 5);
}

void write_to_path(const std::string& printer, const PrinterPath& target, std::string_view bytes,
                   const Deadline& deadline) {
  // Overlapped: a write that the printer does not take can be waited for with a limit,
  // then cancelled. A file for receipts is opened for reading too, to see what it holds,
  // and never through a link that has taken its name since it was checked.
  const bool device = target.kind == PrinterPath::Kind::device;
  const WindowsHandle out = adopt_handle(
      device
          ? CreateFileW(file_name(printer).c_str(), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr)
          : CreateFileW(target.real.c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED | FILE_FLAG_OPEN_REPARSE_POINT,
                        nullptr));
  if (!out) fail("printer_cannot_open", printer, "cannot be opened", GetLastError());
  const WindowsHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!done) stopped(printer, GetLastError());
  if (!device) check_receipt_file(printer, out.get(), done.get(), deadline);
  while (!bytes.empty()) {
    OVERLAPPED request{};
    // At the end of a file, after whatever was appended meanwhile; devices ignore it.
    request.Offset = request.OffsetHigh = 0xFFFFFFFF;
    request.hEvent = done.get();
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 16));
    if (!WriteFile(out.get(), bytes.data(), chunk, nullptr, &request) &&
        GetLastError() != ERROR_IO_PENDING) {
      stopped(printer, GetLastError());
    }
    DWORD written = 0;
    if (!finish_request(out.get(), request, written, deadline)) stopped(printer, GetLastError());
    if (written == 0) stopped(printer, ERROR_WRITE_FAULT);
    bytes.remove_prefix(written);
  }
}

}  // namespace tallyforge::printing
