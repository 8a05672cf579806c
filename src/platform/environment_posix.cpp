#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/environment.hpp"

namespace tallyforge::platform {

// unsetenv only drops the pointer: the text stays in the block the process started with,
// which /proc/<pid>/environ shows for as long as the process runs. Every copy of the
// value is overwritten where it lies first.
void remove_environment_variable(const char* name) {
  const std::string_view key(name);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.size() > key.size() && text.starts_with(key) && text[key.size()] == '=') {
      explicit_bzero(*entry + key.size() + 1, text.size() - key.size() - 1);
    }
  }
  ::unsetenv(name);
}

}  // namespace tallyforge::platform
