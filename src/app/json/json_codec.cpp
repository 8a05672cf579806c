/*
 * Turns JSON scalars into C++ values and writes a whole document back as compact text. Each scalar
 * decode zeroes its target, returns on null and throws DecodeError on a wrong kind; the list and
 * record templates in the header call these overloads and add the place to the message. Floats and
 * strings are written through json_text, so documents and records get the same text.
 */
#include "app/json/json_codec.hpp"

#include <cmath>
#include <limits>

#include "app/json/json_text.hpp"

namespace tallyforge {
namespace {

[[noreturn]] void wrong_kind(const char* wanted, const Json& j) {
  // Callers up the chain prefix their key or index, giving for example "items: [2]: expected a
  // number, got string".
  throw DecodeError(std::string("expected ") + wanted + ", got " + j.type_name());
}

}  // namespace

void decode(const Json& j, std::int64_t& out) {
  out = 0;
  if (j.is_null()) return;
  // The library counts unsigned numbers as integers too, so they are excluded here and get their
  // own range check.
  if (j.is_number_integer() && !j.is_number_unsigned()) {
    out = j.get<std::int64_t>();
  } else if (j.is_number_unsigned()) {
    const auto value = j.get<std::uint64_t>();
    // 9223372036854775808 is one past the largest signed value and would turn negative in the
    // cast.
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw DecodeError("integer out of range");
    }
    out = static_cast<std::int64_t>(value);
  } else if (j.is_number_float()) {
    // 3.0 is an integer; 3.5 or 1e300 is not.
    const double value = j.get<double>();
    // The bound lies just under 2^63, about 9.22e18, so the cast below stays in range.
    if (std::trunc(value) != value || std::fabs(value) >= 9.2e18) wrong_kind("an integer", j);
    out = static_cast<std::int64_t>(value);
  } else {
    wrong_kind("an integer", j);
  }
}

void decode(const Json& j, double& out) {
  out = 0;
  if (j.is_null()) return;
  if (!j.is_number()) wrong_kind("a number", j);
  const double value = j.get<double>();
  // Amounts and quantities beyond this bound are no shop's, and products and sums of
  // them could reach infinity, which no later reading of the store could return.
  if (!(std::fabs(value) <= kLargestNumber)) {
    throw DecodeError("expected a number between -1e15 and 1e15, got " + j.dump());
  }
  out = value;
}

void decode(const Json& j, bool& out) {
  out = false;
  if (j.is_null()) return;
  if (!j.is_boolean()) wrong_kind("true or false", j);
  out = j.get<bool>();
}

void decode(const Json& j, std::string& out) {
  out.clear();
  if (j.is_null()) return;
  if (!j.is_string()) wrong_kind("a text", j);
  out = j.get<std::string>();
}

// False means null: the caller stops there and keeps the record's zero values.
bool expect_object(const Json& j) {
  if (j.is_null()) return false;
  if (!j.is_object()) wrong_kind("an object", j);
  return true;
}

namespace {

void append_json(std::string& out, const Json& j) {
  switch (j.type()) {
    case Json::value_t::number_float:
      // Throws NonFiniteNumber for NaN or an infinity, where the library's dump would write null.
      json_text::append(out, j.get<double>());
      return;
    case Json::value_t::string:
      json_text::append(out, j.get_ref<const std::string&>());
      return;
    case Json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : j) {
        if (!first) out.push_back(',');
        first = false;
        append_json(out, element);
      }
      out.push_back(']');
      return;
    }
    case Json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, value] : j.items()) {
        if (!first) out.push_back(',');
        first = false;
        json_text::append(out, key);
        out.push_back(':');
        append_json(out, value);
      }
      out.push_back('}');
      return;
    }
    default:
      // Null, booleans and integers need no formatting of their own.
      out += j.dump();
  }
}

}  // namespace

std::string write_json(const Json& j) {
  std::string out;
  append_json(out, j);
  return out;
}

}  // namespace tallyforge
