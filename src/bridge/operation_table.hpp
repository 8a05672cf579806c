#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json/json_codec.hpp"

namespace tallyforge {

// Where a call runs. A call that waits on a device outside the program (a receipt printer
// that stops taking bytes waits out its whole time limit) runs on the printer's few
// threads of its own, so that however many wait there, sales find the workers free.
enum class Lane { workers, printer };

// One operation that the page may call: its name, its parameters' names, and a
// handler from the JSON argument array to the result's JSON text. The handler throws to
// fail; the exception's text is the error the page sees.
struct Operation {
  std::string name;
  std::vector<std::string> parameters;
  std::function<std::string(const Json& arguments)> handler;
  Lane lane = Lane::workers;
};

class OperationTable {
 public:
  // Refuses a second operation of the same name.
  void add(Operation operation);
  [[nodiscard]] const Operation* find(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> names() const;

 private:
  std::vector<Operation> operations_;
};

}  // namespace tallyforge
