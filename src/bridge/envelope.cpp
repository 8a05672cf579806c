/*
 * Converts between bridge text and the CallMessage and CallResult structs. Parsing reports a bad
 * message through the error field instead of throwing, and keeps an id found before the fault so
 * that the reply can still be paired with its call.
 */
#include "bridge/envelope.hpp"

namespace tallyforge {

CallResult refused(const Refusal& refusal) {
  return {false, refusal.text, refusal.code, refusal.params};
}

Json parse_bounded(std::string_view text, int max_depth) {
  // The parser calls this as it goes, so throwing stops it before deeper levels are built.
  return Json::parse(text, [max_depth](int depth, Json::parse_event_t, Json&) {
    if (depth > max_depth) throw TooDeep{};
    return true;
  });
}

CallMessage parse_call_message(std::string_view text) {
  CallMessage call;
  Json message;
  try {
    // The arguments sit one level below the message itself.
    message = parse_bounded(text, kMaxArgumentDepth + 1);
  } catch (const TooDeep&) {
    call.error = "the arguments are nested too deeply";
    return call;
  } catch (const Json::exception&) {
    call.error = "malformed bridge message";
    return call;
  }
  if (!message.is_object()) {
    call.error = "malformed bridge message";
    return call;
  }
  if (const auto id = message.find("id"); id != message.end() && id->is_number_integer()) {
    call.id = *id;
  }
  const auto operation = message.find("operation");
  // An id that is present but not an integer, null included, left call.id null above and makes the
  // message malformed; an absent id is accepted.
  if (operation == message.end() || !operation->is_string() ||
      (message.contains("id") && call.id.is_null())) {
    call.error = "malformed bridge message";
    return call;
  }
  call.operation = operation->get<std::string>();
  // Absent arguments stay an empty array. Their type is not checked here: Bridge::run refuses
  // anything but an array.
  if (const auto arguments = message.find("arguments"); arguments != message.end()) {
    call.arguments = std::move(*arguments);
  }
  return call;
}

std::string reply_envelope(const CallResult& result, const Json& id) {
  // The value is already JSON text: it goes in as it is rather than parsed again.
  std::string text = "{";
  if (!id.is_null()) text += R"("id":)" + id.dump() + ",";
  if (result.ok) return text + R"("ok":true,"value":)" + result.text + "}";
  text += R"("ok":false,"error":)" + write_json(Json(result.text));
  if (result.code.empty()) return text + "}";
  Json params = Json::object();
  for (const auto& [name, value] : result.params) params[name] = value;
  return text + R"(,"code":)" + write_json(Json(result.code)) + R"(,"params":)" +
         write_json(params) + "}";
}

}  // namespace tallyforge
