#pragma once

// How a print job fails: in the words the page shows the cashier, and by a deadline, so
// that a printer that stops taking bytes (out of paper, its cover open) never holds a
// bridge worker for long.

#include <chrono>
#include <string>

#include "refusal.hpp"

namespace tallyforge::printing {

// Every refusal of the printer carries a code that the page says in its own language; the
// system's own words (why a device cannot be opened, the print service's errors, a stopped
// queue's reasons) go among its values.
class PrintError : public RefusalError {
 public:
  using RefusalError::RefusalError;
};

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  // what: the thing the printer is given, as the failure names it ("the receipt").
  Deadline(std::chrono::milliseconds limit, std::string what)
      : at_(Clock::now() + limit), limit_(limit), what_(std::move(what)) {}

  [[nodiscard]] Clock::time_point at() const { return at_; }
  // Whole milliseconds left, rounded up so that a wait for them ends past the deadline;
  // 0 once it has passed.
  [[nodiscard]] int milliseconds_left() const;
  // Throws "the printer did not take <what> within <limit>".
  [[noreturn]] void expire() const;

 private:
  Clock::time_point at_;
  std::chrono::milliseconds limit_;
  std::string what_;
};

}  // namespace tallyforge::printing
