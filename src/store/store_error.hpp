#pragma once

#include <stdexcept>
#include <string>

namespace tallyforge {

// A failure of the store, carrying SQLite's own message unchanged.
class StoreError : public std::runtime_error {
 public:
  StoreError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  [[nodiscard]] int code() const { return code_; }

 private:
  int code_;
};

}  // namespace tallyforge
