#pragma once

namespace tallyforge::platform {

// Removes a variable from the process's environment, so that the processes it starts
// from then on (the web view's helpers) do not inherit it.
void remove_environment_variable(const char* name);

}  // namespace tallyforge::platform
