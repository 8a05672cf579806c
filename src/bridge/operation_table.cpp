/*
 * Keeps the operations in the order they were added and searches them one by one for an exact
 * name. find returns a pointer into the vector, which a later add may leave dangling, so add
 * everything before keeping one.
 */
#include "bridge/operation_table.hpp"

#include <algorithm>
#include <stdexcept>

namespace tallyforge {

void OperationTable::add(Operation operation) {
  if (find(operation.name) != nullptr) {
    throw std::logic_error("operation registered twice: " + operation.name);
  }
  operations_.push_back(std::move(operation));
}

const Operation* OperationTable::find(std::string_view name) const {
  const auto it = std::find_if(operations_.begin(), operations_.end(),
                               [&](const Operation& o) { return o.name == name; });
  return it == operations_.end() ? nullptr : &*it;
}

std::vector<std::string> OperationTable::names() const {
  std::vector<std::string> result;
  result.reserve(operations_.size());
  for (const auto& o : operations_) result.push_back(o.name);
  return result;
}

}  // namespace tallyforge
