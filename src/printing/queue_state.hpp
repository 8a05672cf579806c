#pragma once

// What a printer of the system says of itself, as far as it tells whether a job sent to
// it prints now. A stopped queue takes jobs and holds them: without this look, a receipt
// sent there would count as printed while nothing comes out.

#include <optional>
#include <string>
#include <vector>

#include "refusal.hpp"

namespace tallyforge::printing {

struct QueueState {
  // CUPS: printer-state is stopped (5). Windows: the printer is paused.
  bool stopped = false;
  // CUPS: printer-is-accepting-jobs.
  bool accepting = true;
  // CUPS: printer-state-reasons ("paused", "media-empty-error"…); Windows: the same
  // keywords for its status bits.
  std::vector<std::string> reasons;
  // CUPS: printer-state-message, the service's own sentence, when it gives one.
  std::string message;
};

// Why a job sent to the printer `name` in this state would not print now; nothing when
// it would. Its params: the printer, and the queue's reasons in the print service's own
// words (empty when it gives none).
std::optional<Refusal> queue_fault(const std::string& name, const QueueState& state);

}  // namespace tallyforge::printing
