#include "bridge/bridge.hpp"

#include "app/json_text.hpp"

namespace tallyforge {

CallResult Bridge::call(std::string_view name, std::string_view arguments_json) const {
  const Operation* op = table_.find(name);
  if (op == nullptr) return {false, "unknown operation: " + std::string(name)};
  try {
    const Json arguments = Json::parse(arguments_json, nullptr, false);
    if (arguments.is_discarded() || !arguments.is_array()) {
      return {false, op->name + ": the arguments are not a JSON array"};
    }
    return {true, op->handler(arguments)};
  } catch (const NonFiniteNumber& e) {
    return {false, op->name + ": " + e.what()};
  } catch (const std::exception& e) {
    return {false, e.what()};
  } catch (...) {
    return {false, op->name + " failed"};
  }
}

void Bridge::call_async(std::string name, std::string arguments_json,
                        std::function<void(CallResult)> done) {
  workers_.submit([this, name = std::move(name), arguments = std::move(arguments_json),
                   done = std::move(done)] { done(call(name, arguments)); });
}

}  // namespace tallyforge
