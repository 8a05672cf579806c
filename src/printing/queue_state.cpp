#include "printing/queue_state.hpp"

namespace tallyforge::printing {

std::optional<std::string> queue_fault(const std::string& name, const QueueState& state) {
  if (!state.stopped && state.accepting) return std::nullopt;
  std::string fault =
      "the printer \"" + name + "\" " + (state.stopped ? "is stopped" : "does not accept jobs");
  std::string why = state.message;
  for (const auto& reason : state.reasons) {
    // "none" is what a queue with nothing to say says.
    if (reason.empty() || reason == "none") continue;
    why += (why.empty() ? "" : ", ") + reason;
  }
  if (!why.empty()) fault += ": " + why;
  return fault;
}

}  // namespace tallyforge::printing
