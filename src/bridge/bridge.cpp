#include "bridge/bridge.hpp"

#include "app/json_text.hpp"

namespace tallyforge {
namespace {

// No call takes arguments nested deeper than a list of records holding lists; a text
// of nested brackets would otherwise cost memory in proportion to its length.
constexpr int kMaxDepth = 32;

struct TooDeep {};

}  // namespace

CallResult Bridge::call(std::string_view name, std::string_view arguments_json) const {
  const Operation* op = table_.find(name);
  if (op == nullptr) return {false, "unknown operation: " + std::string(name)};
  Json arguments;
  try {
    arguments = Json::parse(arguments_json, [](int depth, Json::parse_event_t, Json&) {
      if (depth > kMaxDepth) throw TooDeep{};
      return true;
    });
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

}  // namespace tallyforge
