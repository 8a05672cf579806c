#pragma once

namespace tallyforge::platform {

// Removes a variable from the process's environment, so that the processes it starts
// from then on (the web view's helpers) do not inherit it, and overwrites its value
// where it was kept (on Linux the block the process started with, which
// /proc/<pid>/environ shows), so that the text is gone from memory too.
void remove_environment_variable(const char* name);

}  // namespace tallyforge::platform
