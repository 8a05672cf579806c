#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/environment.hpp"

namespace tallyforge::platform {

// Both copies go: the C runtime's, which getenv reads, and the process's, which the
// processes we start inherit.
void remove_environment_variable(const char* name) {
  const std::string assignment = std::string(name) + "=";
  _putenv(assignment.c_str());
  SetEnvironmentVariableA(name, nullptr);
}

}  // namespace tallyforge::platform
