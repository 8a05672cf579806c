/*
 * Turns a deadline into a bounded wait, and its limit into the timeout error.
 */
#include "printing/print_error.hpp"

#include <algorithm>

namespace tallyforge::printing {

int Deadline::milliseconds_left() const {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - Clock::now()).count();
  // A negative count, once the deadline has passed, would make poll wait forever.
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, limit_.count()));
}

void Deadline::expire() const {
  // Rounded up: 1500 ms reads as 2 s.
  const auto seconds = (limit_.count() + 999) / 1000;
  throw PrintError(
      "printer_timeout",
      "the printer did not take " + what_ + " within " + std::to_string(seconds) + " s",
      {{"seconds", std::to_string(seconds)}});
}

}  // namespace tallyforge::printing
