#pragma once

// Xlib after gtest where both are included: Xlib's macros (None, Bool) clash with gtest.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tallyforge::testing {

// A connection to the X display of a window test (Xvfb), closed on destruction.
class Desktop {
 public:
  Desktop();
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // The top-level window with this title, or 0 when none appeared in time.
  Window wait_for_window(const std::string& title, std::chrono::milliseconds limit);
  // The program name in the window's WM_CLASS, by which the desktop finds its entry.
  std::string class_name(Window window);
  // Whether the window carries an icon image (_NET_WM_ICON) for the desktop to show.
  bool has_icon(Window window);
  // What a window manager sends when the user clicks the close button.
  void ask_to_close(Window window);
  // What the window shows now, one 0xRRGGBB value per pixel, row by row.
  std::vector<std::uint32_t> pixels(Window window);
  // Whether the window showed more than one colour (its page drawn) within the limit.
  bool wait_until_painted(Window window, std::chrono::milliseconds limit);
  // Whether the window came to differ from `before` and then held still, within the
  // limit. Input under load can take seconds to show.
  bool wait_for_change(Window window, const std::vector<std::uint32_t>& before,
                       std::chrono::milliseconds limit);
  // Writes what the window shows now as a PNG file.
  void save_screenshot(Window window, const std::filesystem::path& file);

 private:
  Display* display_;
};

// Runs xdotool with these arguments (keys, typing, mouse) and returns its status.
int xdotool(const std::string& arguments);

}  // namespace tallyforge::testing
