#pragma once

#include "refusal.hpp"

namespace tallyforge {

// A refusal thrown by an operation: OperationError("name_required", "name is required"),
// with the values its message names when it names some.
class OperationError : public RefusalError {
 public:
  using RefusalError::RefusalError;
};

}  // namespace tallyforge
