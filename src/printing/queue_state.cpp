/*
 * Turns a queue's reported state into a refusal, or into nothing when jobs would print now. A
 * queue that is both stopped and not accepting is reported as stopped.
 */
#include "printing/queue_state.hpp"

namespace tallyforge::printing {

std::optional<Refusal> queue_fault(const std::string& name, const QueueState& state) {
  if (!state.stopped && state.accepting) return std::nullopt;
  std::string fault =
      "the printer \"" + name + "\" " + (state.stopped ? "is stopped" : "does not accept jobs");
  // The message goes first: "Paused" with the reasons "none" and "media-empty" gives "Paused,
  // media-empty".
  std::string why = state.message;
  for (const auto& reason : state.reasons) {
    // "none" is what a queue with nothing to say says.
    if (reason.empty() || reason == "none") continue;
    why += (why.empty() ? "" : ", ") + reason;
  }
  if (!why.empty()) fault += ": " + why;
  RefusalParams params{{"reasons", why}, {"printer", name}};
  return state.stopped ? make_refusal("printer_stopped", fault, std::move(params))
                       : make_refusal("printer_not_accepting", fault, std::move(params));
}

}  // namespace tallyforge::printing
