/*
 * Runs a page's call by operation name and turns its outcome, good or bad, into a CallResult. Text
 * enters through call, which parses it and passes it to call_parsed; that looks the operation up
 * and runs it on the calling thread, or waits for the printer lane. Handlers are reached through
 * run alone, where exceptions become results. call_async queues instead of waiting, and answer
 * puts message parsing before it and reply envelopes after it.
 */
#include "bridge/bridge.hpp"

#include <future>
#include <memory>

#include "app/json/json_text.hpp"

namespace tallyforge {
namespace {

CallResult printer_busy() {
  const std::string count = std::to_string(Bridge::kPrinterCalls);
  return refused(make_refusal("printer_busy",
                              "the receipt printer already has " + count +
                                  " jobs under way: this one was not sent; try again once they "
                                  "are done",
                              {{"count", count}}));
}

CallResult bad_call(const std::string& text) { return refused(make_refusal("bad_call", text)); }

CallResult unknown_operation(std::string_view name) {
  return bad_call("unknown operation: " + std::string(name));
}

}  // namespace

CallResult Bridge::call(std::string_view name, std::string_view arguments_json) const {
  const Operation* op = table_.find(name);
  if (op == nullptr) return unknown_operation(name);
  Json arguments;
  try {
    arguments = parse_bounded(arguments_json, kMaxArgumentDepth);
  } catch (const TooDeep&) {
    return bad_call(op->name + ": the arguments are nested too deeply");
  } catch (const Json::out_of_range& e) {
    // A number too large for a double (1e400) is said as such, not as malformed text.
    const std::string_view what = e.what();
    // The JSON library's message opens with a bracketed tag ending in "] "; the page is shown what
    // follows it.
    return bad_call(op->name + ": " + std::string(what.substr(what.find("] ") + 2)));
  } catch (const Json::exception&) {
    return bad_call(op->name + ": the arguments are not a JSON array");
  }
  return call_parsed(name, arguments);
}

CallResult Bridge::call_parsed(std::string_view name, const Json& arguments) const {
  const Operation* op = table_.find(name);
  if (op == nullptr) return unknown_operation(name);
  if (op->lane == Lane::workers) return run(*op, arguments);
  // The promise is shared: the lane's thread may still be leaving set_value when get
  // returns here.
  auto result = std::make_shared<std::promise<CallResult>>();
  auto answer = result->get_future();
  // Holding arguments by reference works because this thread stays in get until the task has set
  // the result, and run turns every exception into a result, so the promise is always fulfilled.
  std::function<void()> task = [result, op, &arguments] { result->set_value(run(*op, arguments)); };
  if (!printer_lane_.try_submit(task)) return printer_busy();
  return answer.get();
}

CallResult Bridge::run(const Operation& op, const Json& arguments) {
  if (!arguments.is_array()) return bad_call(op.name + ": the arguments are not a JSON array");
  try {
    return {true, op.handler(arguments)};
  } catch (const RefusalError& e) {
    // The first matching handler wins, so a refusal must be caught before the general case to keep
    // its code and params.
    return refused(e.refusal());
  } catch (const NonFiniteNumber& e) {
    return {false, op.name + ": " + e.what()};
  } catch (const std::exception& e) {
    return {false, e.what()};
  } catch (...) {
    return {false, op.name + " failed"};
  }
}

void Bridge::call_async(std::string name, Json arguments, std::function<void(CallResult)> done) {
  const Operation* op = table_.find(name);
  // An unknown name also goes to a worker, where call_parsed words the error. Printer calls skip
  // the workers, as call_parsed would hold one until the printing ended.
  if (op == nullptr || op->lane == Lane::workers) {
    workers_.submit([this, name = std::move(name), arguments = std::move(arguments),
                     done = std::move(done)] { done(call_parsed(name, arguments)); });
    return;
  }
  // `done` is copied in: a task that the lane refuses is answered here.
  std::function<void()> task = [op, arguments = std::move(arguments), done] {
    done(run(*op, arguments));
  };
  if (!printer_lane_.try_submit(task)) done(printer_busy());
}

void Bridge::answer(std::string_view message, std::function<void(std::string envelope)> send) {
  CallMessage call = parse_call_message(message);
  if (!call.error.empty()) {
    send(reply_envelope(bad_call(call.error), call.id));
    return;
  }
  call_async(std::move(call.operation), std::move(call.arguments),
             [id = std::move(call.id), send = std::move(send)](const CallResult& result) {
               send(reply_envelope(result, id));
             });
}

}  // namespace tallyforge
