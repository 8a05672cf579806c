#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "printing/device_output.hpp"

namespace tallyforge::printing {
namespace {

// "the receipt printer <printer> <what>: <reason>", the reason in the system's own words.
[[noreturn]] void fail(RefusalCode code, const std::string& printer, const std::string& what,
                       int error) {
  const std::string reason = std::generic_category().message(error);
  throw PrintError(code, "the receipt printer " + printer + " " + what + ": " + reason,
                   {{"reason", reason}, {"printer", printer}});
}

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

// The devices of receipt printers: USB printer ports, serial ports (built in, USB and
// modem-class adapters) and Bluetooth serial ports, each followed by its number.
constexpr std::array kPrinterDevices{"/dev/usb/lp", "/dev/lp",     "/dev/ttyUSB",
                                     "/dev/ttyS",   "/dev/ttyACM", "/dev/rfcomm"};

bool numbered(std::string_view number) {
  return !number.empty() && number.size() <= 3 &&
         std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Whether what is open is still what the printer's path was checked to be: the device or
// FIFO, or a file for receipts that is nobody's second name and holds only receipts.
void check_opened(const std::string& printer, const PrinterPath& target, int fd) {
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) fail("printer_cannot_open", printer, "cannot be opened", errno);
  if (target.kind == PrinterPath::Kind::device) {
    if (!S_ISCHR(opened.st_mode) && !S_ISFIFO(opened.st_mode)) refuse_foreign_file(printer);
    return;
  }
  if (!S_ISREG(opened.st_mode) || opened.st_nlink != 1) refuse_foreign_file(printer);
  std::array<char, 2> first{};
  const ssize_t got = ::pread(fd, first.data(), first.size(), 0);
  if (got < 0 || !starts_as_receipts({first.data(), static_cast<std::size_t>(got)})) {
    refuse_foreign_file(printer);
  }
}

}  // namespace

bool is_printer_device(const std::string& printer) {
  if (is_port_name(printer)) {
    throw PrintError("printer_windows_port",
                     "the receipt printer " + printer +
                         " is a Windows port: on Linux, name its device, such as /dev/ttyS0 or "
                         "/dev/usb/lp0",
                     {{"printer", printer}});
  }
  // /dev/serial/by-id/… names a serial port by its adapter, as a link to its device.
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(printer, error);
  const std::string path = error ? printer : real.string();
  const bool named =
      std::any_of(kPrinterDevices.begin(), kPrinterDevices.end(), [&](std::string_view prefix) {
        return path.starts_with(prefix) && numbered(std::string_view(path).substr(prefix.size()));
      });
  if (!named) return false;
  struct stat device {};
  return ::stat(path.c_str(), &device) != 0 ? errno == ENOENT : S_ISCHR(device.st_mode);
}

void write_to_path(const std::string& printer, const PrinterPath& target, std::string_view bytes,
                   const Deadline& deadline) {
  // Without O_NONBLOCK, opening a pipe that nobody reads, or a device that is not ready,
  // can wait forever. A printer that is not plugged in is a missing device, not a file to
  // make in /dev. A file for receipts is opened for reading too, to see what it holds, and
  // never through a link that has taken its name since it was checked.
  int flags = O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  flags |= target.kind == PrinterPath::Kind::device ? O_WRONLY : O_RDWR | O_CREAT | O_NOFOLLOW;
  Descriptor out(::open(target.real.c_str(), flags, 0644));
  if (out.get() < 0) fail("printer_cannot_open", printer, "cannot be opened", errno);
  check_opened(printer, target, out.get());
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
        fail("printer_write_failed", printer, "cannot be waited for", errno);
      }
      // A printer that has gone wrong meanwhile shows as ready; the next write says how.
      continue;
    }
    give_up();
    fail("printer_write_failed", printer, "stopped taking bytes", error);
  }
  if (out.close() != 0 && errno != EINTR) {
    fail("printer_write_failed", printer, "did not take every byte", errno);
  }
}

}  // namespace tallyforge::printing
