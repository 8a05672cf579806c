// Start-up, each step waiting for the one before: update check, store, window.

#include <cstdlib>
#include <iostream>

#include "app/new_app.hpp"
#include "bridge/app_operations.hpp"
#include "platform/folders.hpp"
#include "platform/memory.hpp"
#include "shell/shell.hpp"
#include "update/update_check.hpp"

int main() {
  using namespace tallyforge;
  platform::keep_heap_warm();
  Settings settings = load_settings(platform::config_dir());
  doUpdate(settings);
  auto app = NewApp(settings);
  Bridge bridge(app_operations(*app));

  const WindowOptions options{.title = "tallyforge",
                              .width = 1024,
                              .height = 768,
                              .maximised = true,
                              .red = 27,
                              .green = 38,
                              .blue = 54,
                              .web_data_dir = platform::app_data_dir() / "webview",
                              .web_cache_dir = platform::cache_dir() / "webview"};
  const auto error =
      make_desktop_shell()->run(options, bridge, [&](WindowControl* ctx) { app->startup(ctx); });
  if (!error.empty()) std::cerr << "Error: " << error << std::endl;
  // No clean-up of our own: calls still running must not hold up the exit, and the
  // store's journal keeps every transaction whole.
  std::cout.flush();
  std::_Exit(0);
}
