#pragma once

// Strict decoding of JSON values into C++ values, with the bridge's rules: a missing
// key or a null scalar leaves the zero value, a null list is an empty list, and a
// value of the wrong kind is an error that names where it sits.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tallyforge {

using Json = nlohmann::ordered_json;

class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest amount or quantity accepted, either side of 0.
inline constexpr double kLargestNumber = 1e15;

void decode(const Json& j, std::int64_t& out);
void decode(const Json& j, double& out);
void decode(const Json& j, bool& out);
void decode(const Json& j, std::string& out);

template <typename T>
void decode(const Json& j, std::vector<T>& out) {
  out.clear();
  if (j.is_null()) return;
  if (!j.is_array()) throw DecodeError("expected a list, got " + std::string(j.type_name()));
  out.resize(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    try {
      decode(j[i], out[i]);
    } catch (const DecodeError& e) {
      throw DecodeError("[" + std::to_string(i) + "]: " + e.what());
    }
  }
}

// A value that may be absent: null (or a missing argument) leaves it empty.
template <typename T>
void decode(const Json& j, std::optional<T>& out) {
  out.reset();
  if (j.is_null()) return;
  decode(j, out.emplace());
}

// Decodes one key of a record; the key may be missing.
template <typename T>
void decode_field(const Json& object, const char* key, T& out) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  try {
    decode(*it, out);
  } catch (const DecodeError& e) {
    throw DecodeError(std::string(key) + ": " + e.what());
  }
}

// A record must come as an object (or null, which leaves every field at zero).
bool expect_object(const Json& j);

// Compact JSON text of a document, written like the records' text (json_text.hpp).
std::string write_json(const Json& j);

}  // namespace tallyforge
