#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <system_error>
#include <utility>

#include "printing/device_output.hpp"

namespace tallyforge::printing {
namespace {

std::string reason(int error) { return std::generic_category().message(error); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  // Closes now, for the error that only closing reports (a file on a full network disk).
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// Writing into a pipe whose reader has gone raises SIGPIPE, whose default ends the whole
// program. While this lives the signal is held back on this thread; one that came is
// then taken away, and the write fails with EPIPE instead.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    already_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;
  ~SigpipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!already_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }

 private:
  sigset_t pipe_{};
  sigset_t before_{};
  bool already_pending_ = false;
};

}  // namespace

void write_to_path(const std::string& path, std::string_view bytes, const Deadline& deadline) {
  if (is_port_name(path)) {
    throw PrintError("the receipt printer " + path +
                     " is a Windows port: on Linux, name its device, such as /dev/ttyS0 or "
                     "/dev/usb/lp0");
  }
  // Without O_NONBLOCK, opening a pipe that nobody reads, or a device that is not ready,
  // can wait forever.
  int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // A printer that is not plugged in is a missing device, not a file to make in /dev.
  if (!path.starts_with("/dev/")) flags |= O_CREAT;
  Descriptor out(::open(path.c_str(), flags, 0644));
  if (out.get() < 0) {
    throw PrintError("the receipt printer " + path + " cannot be opened: " + reason(errno));
  }
  const SigpipeHeld held;
  // A serial port would otherwise make closing wait for the bytes that the printer did
  // not take.
  const auto give_up = [&] {
    if (::isatty(out.get()) == 1) ::tcflush(out.get(), TCOFLUSH);
  };
  while (!bytes.empty()) {
    if (deadline.milliseconds_left() == 0) {
      give_up();
      deadline.expire();
    }
    const ssize_t written = ::write(out.get(), bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    const int error = written < 0 ? errno : EIO;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      pollfd ready{out.get(), POLLOUT, 0};
      if (::poll(&ready, 1, deadline.milliseconds_left()) < 0 && errno != EINTR) {
        throw PrintError("the receipt printer " + path + " cannot be waited for: " + reason(errno));
      }
      // A printer that has gone wrong meanwhile shows as ready; the next write says how.
      continue;
    }
    give_up();
    throw PrintError("the receipt printer " + path + " stopped taking bytes: " + reason(error));
  }
  if (out.close() != 0 && errno != EINTR) {
    throw PrintError("the receipt printer " + path + " did not take every byte: " + reason(errno));
  }
}

}  // namespace tallyforge::printing
