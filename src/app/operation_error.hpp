#pragma once

#include <string>

#include "refusal.hpp"

namespace tallyforge {

// A refusal thrown by an operation: OperationError("name_required", "name is required"),
// with the values its message names when it names some.
class OperationError : public RefusalError {
 public:
  using RefusalError::RefusalError;
  // Not yet given a code: being converted, then removed.
  explicit OperationError(const std::string& text) : RefusalError(Refusal{"", text, {}}) {}
};

}  // namespace tallyforge
