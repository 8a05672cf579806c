#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/window_control.hpp"
#include "bridge/bridge.hpp"

namespace tallyforge {

struct WindowOptions {
  std::string title;
  int width = 0;
  int height = 0;
  bool maximised = false;
  // 0–255 each, always opaque: the web view knows only opaque and fully transparent.
  std::uint8_t red = 0, green = 0, blue = 0;
  // Where the web view keeps the page's stored preferences, and its caches.
  std::filesystem::path web_data_dir;
  std::filesystem::path web_cache_dir;
};

// The desktop shell: one window hosting a web view that shows the embedded page and
// lets it call the bridge's operations.
class Shell {
 public:
  virtual ~Shell() = default;

  // Opens the window and runs it until the user closes it. startup receives the
  // window's context once, before the page can call anything. Returns an error text
  // when the shell cannot run, else an empty text.
  virtual std::string run(const WindowOptions& options, Bridge& bridge,
                          const std::function<void(WindowControl*)>& startup) = 0;
};

// The shell of this platform.
std::unique_ptr<Shell> make_desktop_shell();

}  // namespace tallyforge
