#include "platform/running_window.hpp"

namespace tallyforge::platform {

// Linux desktops give no program a way to raise another one's window; the second start
// says where the running copy is instead.
bool bring_running_window_forward() { return false; }

}  // namespace tallyforge::platform
