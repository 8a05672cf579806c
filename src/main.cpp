// Start-up, each step waiting for the one before: update check, store, window. The
// options on the command line (command_line.hpp) run instead of all that.

#include <cstdlib>
#include <iostream>

#include "backup/commands.hpp"
#include "backup/schedule.hpp"
#include "bridge/app_operations.hpp"
#include "command_line.hpp"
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
  const CommandLine command = parse_command_line(argc, argv);
  // Answered before any folder is read or made: they work for any user on any machine.
  switch (command.kind) {
    case CommandLine::Kind::version:
      std::cout << "tallyforge " << kVersion << std::endl;
      return 0;
    case CommandLine::Kind::help:
      std::cout << kOptions << std::flush;
      return 0;
    case CommandLine::Kind::wrong:
      std::cerr << "tallyforge: " << command.error << "\n" << kOptions << std::flush;
      return 2;
    default:
      break;
  }
  // Before the settings are read: no core file or other process sees the passphrase.
  platform::keep_memory_private();
  platform::keep_heap_warm();
  Settings settings = load_settings(platform::config_dir());
  if (command.kind == CommandLine::Kind::list_backups) {
    return backup::run_command({backup::Command::Kind::ListBackups, {}},
                               backup::backup_plan(store_path(), settings));
  }
  if (command.kind == CommandLine::Kind::restore) {
    return backup::run_command({backup::Command::Kind::Restore, command.file},
                               backup::backup_plan(store_path(), settings));
  }
  platform::record_installed_version(kPackageVersion);
  update_at_start(settings);
  auto app = open_app(settings);
  // Made once the store is open: a first start has only then made its passphrase.
  const backup::BackupPlan plan = backup::backup_plan(store_path(), settings);
  backup::BackupSchedule backups(app->store(), plan);
  // No receipt may go into the program's own folders: the settings' (always), the store's
  // with its backups and the web view's data, a second backup folder, the cache.
  printing::ReceiptPrinter printer(
      platform::config_dir(), printing::kPrintLimit,
      {plan.main_folder.parent_path(), plan.extra_folder, platform::cache_dir()});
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
