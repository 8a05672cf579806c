#pragma once

namespace tallyforge::platform {

// The window class of the program's main window on Windows, by which a second start
// finds the first one's window.
inline constexpr const wchar_t* kMainWindowClass = L"tallyforge.window";

// Brings the main window of a running copy of the program to the front, where the
// desktop lets one program do that for another; false when it could not.
bool bring_running_window_forward();

}  // namespace tallyforge::platform
