#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "bridge/envelope.hpp"
#include "bridge/operation_table.hpp"
#include "bridge/worker_pool.hpp"
#include "store/store.hpp"

namespace tallyforge {

// Dispatches the page's calls through the one operation table. Every transport (the
// desktop windows and the development server) calls through here and only moves text.
class Bridge {
 public:
  // The receipt printer's calls at once: one prints, the others wait for their turn
  // (each within its own time limit, ReceiptPrinter's). One more is refused at once.
  static constexpr std::size_t kPrinterCalls = 4;

  // As many workers as the store keeps connections: every call finds one waiting.
  explicit Bridge(OperationTable table, std::size_t workers = Store::kConnections)
      : table_(std::move(table)), workers_(workers), printer_lane_(kPrinterCalls) {}

  [[nodiscard]] const OperationTable& table() const { return table_; }

  // Runs the operation on the calling thread, or for a call of the printer's lane there,
  // waiting for it. Never throws: every failure, including an exception from the
  // operation, becomes an error text.
  [[nodiscard]] CallResult call(std::string_view name, std::string_view arguments_json) const;
  // The same, with the arguments already parsed.
  [[nodiscard]] CallResult call_parsed(std::string_view name, const Json& arguments) const;

  // Queues the call for the next free worker of its lane and hands the result to done
  // on it; a call that the printer's lane refuses is answered at once, on this thread.
  void call_async(std::string name, Json arguments, std::function<void(CallResult)> done);

  // Answers one call message (see envelope.hpp) on a worker: send receives the answer's
  // envelope exactly once, on the worker, or at once on the calling thread when the text
  // is not a call.
  void answer(std::string_view message, std::function<void(std::string envelope)> send);

 private:
  // Runs the operation on the calling thread.
  [[nodiscard]] static CallResult run(const Operation& op, const Json& arguments);

  OperationTable table_;
  // Last: joined before the table goes.
  WorkerPool workers_;
  // The lane's threads are taken and freed by const calls (the devserver's); the pool is
  // safe for that.
  mutable WorkerPool printer_lane_;
};

}  // namespace tallyforge
