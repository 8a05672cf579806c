#include <iostream>

#include "app/app.hpp"
#include "version.hpp"

namespace tallyforge {

std::string App::GetVersion() {
  std::cout << "Version: " << kVersion << std::endl;
  return std::string(kVersion);
}

// Before the shell has called startup there is no window to act on.
void App::ToggleFullscreen() {
  WindowControl* window = ctx_.load();
  if (window == nullptr) return;
  if (window->is_fullscreen()) {
    window->leave_fullscreen();
  } else {
    window->enter_fullscreen();
  }
}

bool App::IsFullscreen() {
  WindowControl* window = ctx_.load();
  return window != nullptr && window->is_fullscreen();
}

}  // namespace tallyforge
