#include <windows.h>

#include "platform/running_window.hpp"

namespace tallyforge::platform {

// A program the user has just started may hand the foreground to another one.
bool bring_running_window_forward() {
  HWND window = FindWindowW(kMainWindowClass, nullptr);
  if (window == nullptr) return false;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  return SetForegroundWindow(window) != 0;
}

}  // namespace tallyforge::platform
