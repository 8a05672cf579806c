#pragma once

// Turns a member function of a backend object into an Operation: the argument array
// is checked for its length and each element decoded into its parameter's type before
// the function runs; the result is written as JSON text.

#include <array>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app/records.hpp"
#include "bridge/operation_table.hpp"

namespace tallyforge {

class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {

inline std::string count_text(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " argument" : " arguments");
}

template <typename Tuple, std::size_t... I>
Tuple decode_arguments(const Operation& op, const Json& arguments, std::index_sequence<I...>) {
  Tuple values;
  [[maybe_unused]] auto decode_one = [&](std::size_t index, auto& out) {
    try {
      decode(arguments[index], out);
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
    if (!arguments.is_array() || arguments.size() != sizeof...(Params)) {
      const std::size_t given = arguments.is_array() ? arguments.size() : 1;
      throw ArgumentError(op.name + " takes " + detail::count_text(sizeof...(Params)) + ", got " +
                          std::to_string(given));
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
