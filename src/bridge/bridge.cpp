#include "bridge/bridge.hpp"

#include "app/json_text.hpp"

namespace tallyforge {

CallResult Bridge::call(std::string_view name, std::string_view arguments_json) const {
  const Operation* op = table_.find(name);
  if (op == nullptr) return {false, "unknown operation: " + std::string(name)};
  Json arguments;
  try {
    arguments = parse_bounded(arguments_json, kMaxArgumentDepth);
  } catch (const TooDeep&) {
    return {false, op->name + ": the arguments are nested too deeply"};
  } catch (const Json::out_of_range& e) {
    // A number too large for a double (1e400) is said as such, not as malformed text.
    const std::string_view what = e.what();
    return {false, op->name + ": " + std::string(what.substr(what.find("] ") + 2))};
  } catch (const Json::exception&) {
    return {false, op->name + ": the arguments are not a JSON array"};
  }
  return call_parsed(name, arguments);
}

CallResult Bridge::call_parsed(std::string_view name, const Json& arguments) const {
  const Operation* op = table_.find(name);
  if (op == nullptr) return {false, "unknown operation: " + std::string(name)};
  if (!arguments.is_array()) return {false, op->name + ": the arguments are not a JSON array"};
  try {
    return {true, op->handler(arguments)};
  } catch (const NonFiniteNumber& e) {
    return {false, op->name + ": " + e.what()};
  } catch (const std::exception& e) {
    return {false, e.what()};
  } catch (...) {
    return {false, op->name + " failed"};
  }
}

void Bridge::call_async(std::string name, Json arguments, std::function<void(CallResult)> done) {
  workers_.submit([this, name = std::move(name), arguments = std::move(arguments),
                   done = std::move(done)] { done(call_parsed(name, arguments)); });
}

void Bridge::answer(std::string_view message, std::function<void(std::string envelope)> send) {
  CallMessage call = parse_call_message(message);
  if (!call.error.empty()) {
    send(reply_envelope({false, call.error}, call.id));
    return;
  }
  call_async(std::move(call.operation), std::move(call.arguments),
             [id = std::move(call.id), send = std::move(send)](const CallResult& result) {
               send(reply_envelope(result, id));
             });
}

}  // namespace tallyforge
