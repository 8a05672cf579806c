// Start-up, each step waiting for the one before: update check, store, window. The
// backup commands and --version on the command line run instead of all that.

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "backup/commands.hpp"
#include "backup/schedule.hpp"
#include "bridge/app_operations.hpp"
#include "platform/folders.hpp"
#include "platform/installation.hpp"
#include "platform/memory.hpp"
#include "platform/process_guard.hpp"
#include "shell/shell.hpp"
#include "startup/startup.hpp"
#include "update/update_check.hpp"
#include "version.hpp"

int main(int argc, char** argv) {
  using namespace tallyforge;
  // Answered before any folder is read or made: it works for any user on any machine.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "tallyforge " << kVersion << std::endl;
    return 0;
  }
  // Before the settings are read: no core file or other process sees the passphrase.
  platform::keep_memory_private();
  platform::keep_heap_warm();
  Settings settings = load_settings(platform::config_dir());
  try {
    if (const auto command = backup::parse_command_line(argc, argv)) {
      return backup::run_command(*command, backup::backup_plan(store_path(), settings));
    }
  } catch (const backup::UsageError& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  platform::record_installed_version(kPackageVersion);
  update_at_start(settings);
  auto app = open_app(settings);
  backup::BackupSchedule backups(app->store(), backup::backup_plan(store_path(), settings));
  printing::ReceiptPrinter printer(platform::config_dir());
  ScaleLabelSettings scale_labels(platform::config_dir());
  StockSettings stock(platform::config_dir());
  Bridge bridge(app_operations(*app, printer, scale_labels, stock));

  const WindowOptions options{.title = "tallyforge",
                              .width = 1024,
                              .height = 768,
                              .maximised = true,
                              .red = 27,
                              .green = 38,
                              .blue = 54,
                              .web_data_dir = platform::app_data_dir() / "webview",
                              .web_cache_dir = platform::cache_dir() / "webview"};
  const auto error = make_desktop_shell()->run(options, bridge, [&](WindowControl* ctx) {
    app->startup(ctx);
    backups.start();
  });
  if (!error.empty()) std::cerr << "Error: " << error << std::endl;
  backups.finish(backup::kClosingLimit);
  // No clean-up of our own: calls still running must not hold up the exit, and the
  // store's journal keeps every transaction whole.
  std::cout.flush();
  std::_Exit(0);
}
