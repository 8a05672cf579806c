#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/environment.hpp"

namespace tallyforge::platform {

// Both copies go: the C runtime's, which getenv reads, and the process's, which the
// processes we start inherit. The C runtime's text is overwritten first, as removing it
// only drops the pointer.
void remove_environment_variable(const char* name) {
  const std::string_view key(name);
  for (char** entry = _environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.size() > key.size() && _strnicmp(*entry, name, key.size()) == 0 &&
        text[key.size()] == '=') {
      SecureZeroMemory(*entry + key.size() + 1, text.size() - key.size() - 1);
    }
  }
  const std::string assignment = std::string(name) + "=";
  _putenv(assignment.c_str());
  SetEnvironmentVariableA(name, nullptr);
}

}  // namespace tallyforge::platform
