#include <windows.h>

#include <system_error>
#include <utility>

#include "platform/instance_lock.hpp"

namespace tallyforge::platform {
namespace {

HANDLE handle_of(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

void release(std::intptr_t value) {
  if (value != -1) CloseHandle(handle_of(value));
}

}  // namespace

// A byte-range lock over the whole file: the system drops it when the handle closes or
// the process ends, and the handle is not inherited by the processes we start.
std::optional<InstanceLock> InstanceLock::try_acquire(const std::filesystem::path& store_folder) {
  const auto file = store_folder / kFileName;
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A lock file left by a writer in a folder that is read-only now can still be locked.
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    handle = CreateFileW(file.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            file.string());
  }
  OVERLAPPED whole{};
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                 &whole)) {
    return InstanceLock(reinterpret_cast<std::intptr_t>(handle));
  }
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return std::nullopt;
  throw std::system_error(static_cast<int>(error), std::system_category(), file.string());
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    release(handle_);
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() { release(handle_); }

}  // namespace tallyforge::platform
