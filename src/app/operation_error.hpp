#pragma once

#include <stdexcept>

namespace tallyforge {

// A failure with one of the operations' own fixed texts ("product not found", ...).
class OperationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tallyforge
