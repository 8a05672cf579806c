/*
 * Keeps the fullscreen state that was asked for (wanted_) apart from the one in effect
 * (covering_). Requests pass through queue_.call, so the fields change on the UI thread alone.
 * Before the first show a request is only noted, and show carries it out.
 */
#include "shell/webview2/win32_window_control.hpp"

namespace tallyforge::webview2 {

bool Win32WindowControl::is_fullscreen() {
  return queue_.call([this] { return wanted_; });
}

void Win32WindowControl::enter_fullscreen() {
  queue_.call([this] {
    wanted_ = true;
    if (shown_) cover_monitor();
  });
}

void Win32WindowControl::leave_fullscreen() {
  queue_.call([this] {
    wanted_ = false;
    restore();
  });
}

void Win32WindowControl::show(int show_command) {
  ShowWindow(window_, show_command);
  shown_ = true;
  if (wanted_) cover_monitor();
}

void Win32WindowControl::cover_monitor() {
  // A second entry would save the covering placement over the real one, and leaving would have
  // nothing to go back to.
  if (covering_) return;
  placement_.length = sizeof placement_;
  // Taken before the window is restored or loses its frame, because restore gives back just this.
  GetWindowPlacement(window_, &placement_);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
  // A maximised window would be held to the work area: it is restored first, and the
  // saved placement maximises it again on leaving.
  if (IsZoomed(window_)) SendMessageW(window_, WM_SYSCOMMAND, SC_RESTORE, 0);
  SetWindowLongPtrW(window_, GWL_STYLE,
                    GetWindowLongPtrW(window_, GWL_STYLE) & ~LONG_PTR{WS_OVERLAPPEDWINDOW});
  const RECT& area = monitor.rcMonitor;
  SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
               area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  covering_ = true;
}

void Win32WindowControl::restore() {
  if (!covering_) return;
  SetWindowLongPtrW(window_, GWL_STYLE,
                    GetWindowLongPtrW(window_, GWL_STYLE) | LONG_PTR{WS_OVERLAPPEDWINDOW});
  SetWindowPlacement(window_, &placement_);
  // Moves and sizes nothing: SWP_FRAMECHANGED makes Windows work out the frame again after the
  // change of style.
  SetWindowPos(window_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  covering_ = false;
}

}  // namespace tallyforge::webview2
