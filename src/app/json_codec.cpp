/*
 * Reads plain values out of parsed JSON and writes JSON back as compact text. The decode overloads
 * share one contract: the output is reset first, null leaves it at that zero value, and a value of
 * another kind throws DecodeError through wrong_kind. Writing goes from write_json into
 * append_json, which calls itself for arrays and objects and hands floating-point numbers to
 * append_double, so that numbers come out as JavaScript would print them.
 */
#include "app/json_codec.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace tallyforge {
namespace {

[[noreturn]] void wrong_kind(const char* wanted, const Json& j) {
  throw DecodeError(std::string("expected ") + wanted + ", got " + j.type_name());
}

}  // namespace

void decode(const Json& j, std::int64_t& out) {
  // Set before any check, so null and a thrown error both leave zero rather than the caller's old
  // value.
  out = 0;
  if (j.is_null()) return;
  // The library's is_number_integer is also true for unsigned values, which need the range check
  // below, so they are kept out of this branch.
  if (j.is_number_integer() && !j.is_number_unsigned()) {
    out = j.get<std::int64_t>();
  } else if (j.is_number_unsigned()) {
    const auto value = j.get<std::uint64_t>();
    // Compared while still unsigned: 9223372036854775808 is one above the largest int64 and would
    // turn negative in the cast.
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw DecodeError("integer out of range");
    }
    out = static_cast<std::int64_t>(value);
  } else if (j.is_number_float()) {
    // 3.0 is an integer; 3.5 or 1e300 is not.
    const double value = j.get<double>();
    // NaN fails the first test because it never equals itself. The limit 9.2e18 lies a little
    // under 2^63 (about 9.223e18), so the cast below cannot overflow; infinity is stopped by it
    // too.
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
  out = j.get<double>();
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

// Tells the caller whether there are fields to read: false for null, so a record keeps its
// defaults, and an exception for anything else that is not an object.
bool expect_object(const Json& j) {
  if (j.is_null()) return false;
  if (!j.is_object()) wrong_kind("an object", j);
  return true;
}

// Searches nested arrays and objects and stops at the first NaN or infinity, neither of which JSON
// can express. Only floating-point values can hold one, so other kinds pass.
bool all_finite(const Json& j) {
  switch (j.type()) {
    case Json::value_t::number_float:
      return std::isfinite(j.get<double>());
    case Json::value_t::array:
    case Json::value_t::object:
      for (const auto& element : j) {
        if (!all_finite(element)) return false;
      }
      return true;
    default:
      return true;
  }
}

namespace {

void append_double(std::string& out, double value) {
  // The shortest digits that read back to the same value, as "d.ddde±xx".
  std::array<char, 64> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value,
                                 std::chars_format::scientific).ptr;
  const std::string_view scientific(text.data(), static_cast<std::size_t>(end - text.data()));
  const double magnitude = std::fabs(value);
  // Exponent form only outside [1e-6, 1e21), as JavaScript writes numbers.
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
    out.append(scientific);
    return;
  }
  const auto e_pos = scientific.find('e');
  int exponent = 0;
  // from_chars does not accept a leading plus, so "e+03" is read from the 0, while the minus of
  // "e-04" is kept.
  std::from_chars(scientific.data() + e_pos + 1 + (scientific[e_pos + 1] == '+'),
                  scientific.data() + scientific.size(), exponent);
  std::string digits;
  for (const char c : scientific.substr(0, e_pos)) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  if (value < 0) out.push_back('-');
  const int count = static_cast<int>(digits.size());
  // No fraction remains: 1500 is "1.5e+03", digits "15" and exponent 3, so 3 - 1 = 2 zeros are
  // added.
  if (exponent >= count - 1) {
    out += digits;
    out.append(static_cast<std::size_t>(exponent - (count - 1)), '0');
  } else if (exponent >= 0) {
    // The point falls inside the digits: 1234.5 has digits "12345" and exponent 3, so four digits
    // go before it.
    out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(exponent + 1));
  } else {
    out += "0.";
    // 0.00012 has digits "12" and exponent -4, which puts three zeros after the point.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  }
}

void append_json(std::string& out, const Json& j) {
  switch (j.type()) {
    case Json::value_t::number_float:
      append_double(out, j.get<double>());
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
        // Dumping the key as a JSON string quotes and escapes it; the replace handler substitutes
        // invalid UTF-8 instead of throwing.
        out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
        out.push_back(':');
        append_json(out, value);
      }
      out.push_back('}');
      return;
    }
    default:
      out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

}  // namespace

std::string write_json(const Json& j) {
  std::string out;
  append_json(out, j);
  return out;
}

}  // namespace tallyforge
