#pragma once

// Writing results as JSON text straight from the records, without building a document
// first: the catalogue and the statistics can hold tens of thousands of rows.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyforge {

// A result holding NaN or an infinity: JSON has no text for them.
class NonFiniteNumber : public std::runtime_error {
 public:
  NonFiniteNumber() : std::runtime_error("the result holds a number that is not finite") {}
};

namespace json_text {

// The shortest form that reads back to the same double (150, 0.25, 1e+21); throws
// NonFiniteNumber for NaN and infinities.
void append(std::string& out, double value);
void append(std::string& out, std::int64_t value);
void append(std::string& out, bool value);
// A JSON string; bytes that are not valid UTF-8 become U+FFFD.
void append(std::string& out, std::string_view value);
inline void append(std::string& out, const std::string& value) {
  append(out, std::string_view(value));
}

// Names with their texts as one object, in their order (a refusal's parameters).
void append(std::string& out, const std::vector<std::pair<std::string, std::string>>& members);

template <typename T>
void append(std::string& out, const std::vector<T>& list) {
  out.push_back('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out.push_back(',');
    append(out, list[i]);
  }
  out.push_back(']');
}

// An unstarted list is null; an empty one is [].
template <typename T>
void append(std::string& out, const std::optional<T>& value) {
  if (value) {
    append(out, *value);
  } else {
    out += "null";
  }
}

// Writes the members of one object: key(out, "id", value) in order, between braces.
class Object {
 public:
  explicit Object(std::string& out) : out_(out) { out_.push_back('{'); }
  ~Object() { out_.push_back('}'); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  template <typename T>
  Object& field(std::string_view key, const T& value) {
    if (!first_) out_.push_back(',');
    first_ = false;
    out_.push_back('"');
    out_.append(key);
    out_ += "\":";
    append(out_, value);
    return *this;
  }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace json_text

// The JSON text of any value that json_text::append knows.
template <typename T>
std::string to_json_text(const T& value) {
  using json_text::append;  // and, by argument lookup, the records' own append
  std::string out;
  append(out, value);
  return out;
}

}  // namespace tallyforge
