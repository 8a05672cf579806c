#pragma once

// Fullscreen for the Windows shell's window: a borderless window covering its monitor,
// back to where it was on leaving.

#include <windows.h>

#include "app/window_control.hpp"
#include "shell/webview2/ui_queue.hpp"

namespace tallyforge::webview2 {

class Win32WindowControl final : public WindowControl {
 public:
  Win32WindowControl(HWND window, UiQueue& queue) : window_(window), queue_(queue) {}

  // The state last asked for, so that a toggle right after a toggle sees the first one.
  bool is_fullscreen() override;
  void enter_fullscreen() override;
  void leave_fullscreen() override;

  // Shows the window for the first time, as show_command says (SW_SHOWMAXIMIZED, ...),
  // then covers the monitor if fullscreen was asked for while it was hidden. UI thread.
  void show(int show_command);

 private:
  void cover_monitor();
  void restore();

  HWND window_;
  UiQueue& queue_;
  // Touched on the UI thread only.
  WINDOWPLACEMENT placement_{};
  bool wanted_ = false;
  bool shown_ = false;
  bool covering_ = false;
};

}  // namespace tallyforge::webview2
