#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/files.hpp"

namespace tallyforge::platform {

std::filesystem::path running_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path{} : path;
}

namespace {

// A short write is followed by one that fails with the reason, ENOSPC for a full disk.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Closes the file; a failure to close counts only when nothing failed before it, whose
// errno is kept.
bool close_after(int fd, bool ok) {
  const int error = errno;
  const bool closed = ::close(fd) == 0;
  if (!ok) errno = error;
  return ok && closed;
}

}  // namespace

bool write_executable(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) return false;
  const bool ok = ::fchmod(fd, 0755) == 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
  return close_after(fd, ok);
}

bool copy_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) return close_after(in, false);
  std::vector<char> buffer(1 << 20);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!write_all(out, {buffer.data(), static_cast<std::size_t>(n)})) {
      ok = false;
      break;
    }
  }
  ok = close_after(out, ok);
  return close_after(in, ok);
}

bool remove_file(const std::filesystem::path& file) { return ::unlink(file.c_str()) == 0; }

bool rename_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

namespace {

bool sync_path(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

}  // namespace

bool sync_file(const std::filesystem::path& file) { return sync_path(file, O_RDONLY); }

bool publish_file(const std::filesystem::path& temporary, const std::filesystem::path& final_name) {
  // The rename itself lives in the folder's entries: without syncing the folder a
  // power cut can bring back the old name, or no name at all.
  return sync_path(temporary, O_RDONLY) && rename_file(temporary, final_name) &&
         sync_path(final_name.parent_path().empty() ? "." : final_name.parent_path(),
                   O_RDONLY | O_DIRECTORY);
}

bool link_file(const std::filesystem::path& file, const std::filesystem::path& second_name) {
  return ::link(file.c_str(), second_name.c_str()) == 0;
}

// Files on Linux carry no hidden mark; the dot at the start of the name hides them.
bool hide_file(const std::filesystem::path&) { return false; }

}  // namespace tallyforge::platform
