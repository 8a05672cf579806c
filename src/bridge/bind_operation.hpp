#pragma once

// Turns a member function of a backend object into an Operation: the argument array
// is checked for its length and each element decoded into its parameter's type before
// the function runs; the result is written as JSON text.

#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app/records.hpp"
#include "bridge/operation_table.hpp"
#include "refusal.hpp"

namespace tallyforge {

// Arguments that do not fit the operation's parameters: a call the bridge cannot read.
class ArgumentError : public RefusalError {
 public:
  explicit ArgumentError(const std::string& text) : RefusalError("bad_call", text) {}
};

namespace detail {

inline std::string count_text(std::size_t least, std::size_t most) {
  if (least == most) return std::to_string(most) + (most == 1 ? " argument" : " arguments");
  return std::to_string(least) + (least + 1 == most ? " or " : " to ") + std::to_string(most) +
         " arguments";
}

template <typename T>
inline constexpr bool is_optional = false;
template <typename T>
inline constexpr bool is_optional<std::optional<T>> = true;

// How many arguments a call must give: trailing std::optional parameters may be left out,
// which is how an operation grows a parameter without breaking its older callers.
template <typename... Params>
constexpr std::size_t required_count() {
  constexpr std::array<bool, sizeof...(Params)> kOptional{is_optional<std::decay_t<Params>>...};
  std::size_t required = kOptional.size();
  while (required > 0 && kOptional[required - 1]) --required;
  return required;
}

template <typename Tuple, std::size_t... I>
Tuple decode_arguments(const Operation& op, const Json& arguments, std::index_sequence<I...>) {
  Tuple values;
  [[maybe_unused]] auto decode_one = [&](std::size_t index, auto& out) {
    try {
      // A left-out trailing argument reads as null: an empty optional.
      decode(index < arguments.size() ? arguments[index] : Json(nullptr), out);
    } catch (const DecodeError& e) {
      throw ArgumentError(op.name + ": argument " + std::to_string(index + 1) + " (" +
                          op.parameters[index] + ") does not fit: " + e.what());
    }
  };
  (decode_one(I, std::get<I>(values)), ...);
  return values;
}

}  // namespace detail

template <typename Object, typename Result, typename... Params>
Operation bind_operation(std::string name, std::array<const char*, sizeof...(Params)> parameters,
                         Object& object, Result (Object::*method)(Params...)) {
  Operation op{std::move(name), {parameters.begin(), parameters.end()}, {}};
  op.handler = [&object, method, op](const Json& arguments) -> std::string {
    constexpr std::size_t kLeast = detail::required_count<Params...>();
    if (!arguments.is_array() || arguments.size() < kLeast ||
        arguments.size() > sizeof...(Params)) {
      const std::size_t given = arguments.is_array() ? arguments.size() : 1;
      throw ArgumentError(op.name + " takes " + detail::count_text(kLeast, sizeof...(Params)) +
                          ", got " + std::to_string(given));
    }
    using Values = std::tuple<std::decay_t<Params>...>;
    auto values =
        detail::decode_arguments<Values>(op, arguments, std::index_sequence_for<Params...>{});
    if constexpr (std::is_void_v<Result>) {
      std::apply([&](auto&... v) { (object.*method)(v...); }, values);
      return "null";
    } else {
      return to_json_text(std::apply([&](auto&... v) { return (object.*method)(v...); }, values));
    }
  };
  return op;
}

}  // namespace tallyforge
