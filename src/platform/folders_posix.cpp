/*
 * Finds the per-user data, cache and config folders from the environment, and reads, replaces and
 * updates files. Each folder lookup tries its XDG variable, then a subfolder of HOME, then the
 * current folder. A write goes in full to a sibling .tmp file and is synced before publish_file
 * gets it, so the target is never written in place here. update_private_file holds one exclusive
 * lock around the read, the caller's change and the write; write_private_file on its own takes no
 * lock.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/files.hpp"
#include "platform/folders.hpp"

namespace tallyforge::platform {
namespace {

namespace fs = std::filesystem;

// An environment variable that names an absolute folder, as the XDG rules require.
fs::path absolute_env(const char* name) {
  const char* value = std::getenv(name);
  // A relative value counts as unset, so the caller moves on to its next choice.
  if (value == nullptr || *value == '\0' || value[0] != '/') return {};
  return value;
}

fs::path home_subfolder(const char* relative) {
  const fs::path home = absolute_env("HOME");
  return home.empty() ? fs::path{} : home / relative;
}

// Errors are passed over here: a folder that could not be made shows up when a file in it is
// opened.
void make_folders(const fs::path& folder) {
  // 0755 for every folder created on the way, whatever the umask.
  fs::path partial;
  for (const auto& part : folder) {
    partial /= part;
    // An existing folder makes mkdir fail, so its mode is left alone; chmod undoes what the umask
    // took from a new one.
    if (::mkdir(partial.c_str(), 0755) == 0) ::chmod(partial.c_str(), 0755);
  }
}

[[noreturn]] void fail(const fs::path& file) {
  throw std::system_error(errno, std::generic_category(), file.string());
}

// Closes the descriptor, and with it its lock, when the scope ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { ::close(fd_); }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> read_file_if_present(const fs::path& file) {
  const Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail(file);
  }
  std::string content;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(in.get(), chunk, sizeof chunk);
    // End of file; an empty file gives an empty string, not nullopt.
    if (n == 0) return content;
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(file);
    }
    content.append(chunk, static_cast<size_t>(n));
  }
}

fs::path app_data_dir() {
  fs::path base = absolute_env("XDG_DATA_HOME");
  if (base.empty()) base = home_subfolder(".local/share");
  if (base.empty()) base = ".";
  fs::path folder = base / "tallyforge";
  make_folders(folder);
  return folder;
}

// Unlike app_data_dir, this only names the folder and does not create it.
fs::path cache_dir() {
  fs::path base = absolute_env("XDG_CACHE_HOME");
  if (base.empty()) base = home_subfolder(".cache");
  if (base.empty()) base = ".";
  return base / "tallyforge";
}

fs::path config_dir() {
  fs::path base = absolute_env("XDG_CONFIG_HOME");
  if (base.empty()) base = home_subfolder(".config");
  if (base.empty()) base = ".";
  return base / "tallyforge";
}

void write_private_file(const fs::path& file, const std::string& content) {
  make_folders(file.parent_path());
  const fs::path temporary = fs::path(file).concat(".tmp");
  // The mode here counts only when the file is created; fchmod also covers a .tmp left from
  // before.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), temporary.string());
  ::fchmod(fd, 0600);
  const char* data = content.data();
  size_t left = content.size();
  // A write may take only part: of 10000 bytes with 4096 taken, 5904 are left.
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), temporary.string());
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  const bool synced = ::fsync(fd) == 0;
  // Saved now because close may overwrite errno.
  const int sync_error = errno;
  ::close(fd);
  if (!synced) throw std::system_error(sync_error, std::generic_category(), temporary.string());
  // The folder is synced too: a settings file that a power cut takes back would lose
  // the passphrase of a store created just after it.
  if (!publish_file(temporary, file)) {
    throw std::system_error(errno, std::generic_category(), file.string());
  }
}

void update_private_file(const fs::path& file, const FileChange& change) {
  make_folders(file.parent_path());
  const fs::path lock_file = fs::path(file).concat(".lock");
  const Descriptor lock(::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.get() < 0) fail(lock_file);
  // Waits for the current holder; a signal only restarts the wait.
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) fail(lock_file);
  }
  // The change sees the content as it is under the lock, nullopt for a missing file; returning
  // nothing leaves the file untouched.
  if (const auto content = change(read_file_if_present(file))) write_private_file(file, *content);
}

}  // namespace tallyforge::platform
