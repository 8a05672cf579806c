#include <cstdlib>

#include "platform/environment.hpp"

namespace tallyforge::platform {

void remove_environment_variable(const char* name) { ::unsetenv(name); }

}  // namespace tallyforge::platform
