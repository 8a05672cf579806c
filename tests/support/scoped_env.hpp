/*
 * Changes environment variables and undoes the changes on destruction: set() records the value it
 * finds before assign() writes the new one, and the destructor plays the records back.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tallyforge::testing {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // Copied, since a later change may invalidate getenv's pointer.
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    assign(name, value);
  }
  ~ScopedEnv() {
    // Newest first: for a variable taken from 1 to 2 to 3, restoring 2 and then 1 ends at 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      assign(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
    }
  }

 private:
  static void assign(const char* name, const char* value) {
#ifdef _WIN32
    // An empty value removes the variable.
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
#endif
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace tallyforge::testing
