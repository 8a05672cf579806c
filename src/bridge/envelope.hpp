#pragma once

#include <string>
#include <string_view>

#include "app/json/json_codec.hpp"
#include "refusal.hpp"

namespace tallyforge {

// The answer to one call: the result as JSON text, or the error text with the refusal's
// code and params (none for a failure without a code, such as the store's).
struct CallResult {
  bool ok = false;
  std::string text;
  std::string code;
  RefusalParams params;
};

CallResult refused(const Refusal& refusal);

// The text that crosses between the page and the bridge, alike on every transport.
//   call:   {"id": 7, "operation": "GetClients", "arguments": [...]}
//   answer: {"id": 7, "ok": true, "value": <result>}
//           or {"id": 7, "ok": false, "error": "text", "code": "name_required", "params": {}}
// "code" and "params" (an object of texts) come with a refusal that has a code, and are
// left out otherwise. The id is optional: a transport that pairs answers with calls itself
// (a script message with a reply, an HTTP request) sends none, and the answer then carries
// none either.
struct CallMessage {
  Json id;  // null when the call carried none
  std::string operation;
  Json arguments = Json::array();
  std::string error;  // why the text is not a call (a bad_call); empty when it is one
};

// Arguments deeper than this are refused: no call takes more than a list of records
// holding lists, and a text of nested brackets would otherwise cost memory in proportion
// to its length.
constexpr int kMaxArgumentDepth = 32;

// Parses a JSON text, refusing nesting deeper than max_depth. Throws Json::exception, or
// TooDeep.
struct TooDeep {};
Json parse_bounded(std::string_view text, int max_depth);

CallMessage parse_call_message(std::string_view text);

std::string reply_envelope(const CallResult& result, const Json& id = nullptr);

}  // namespace tallyforge
