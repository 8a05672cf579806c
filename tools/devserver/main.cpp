// tallyforge-devserver: the program's store and bridge over HTTP on 127.0.0.1, for
// browser tests and page development. Never shipped to shops.
//
//   TALLYFORGE_DEVSERVER_TOKEN=T tallyforge-devserver --port N [--allow-origin ORIGIN]...
//   tallyforge-devserver --port N --token-file FILE [--allow-origin ORIGIN]...
//
// The token is never an argument: any user of the machine can read a process's command
// line (ps, /proc/<pid>/cmdline), and the token lets whoever has it call every operation.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>

#include "bridge/app_operations.hpp"
#include "http_server.hpp"
#include "platform/environment.hpp"
#include "platform/folders.hpp"
#include "platform/memory.hpp"
#include "platform/process_guard.hpp"
#include "routes.hpp"
#include "startup/startup.hpp"
#include "text/trim.hpp"

namespace {

constexpr const char* kTokenVariable = "TALLYFORGE_DEVSERVER_TOKEN";

[[noreturn]] void usage() {
  std::cerr << "usage: " << kTokenVariable
            << "=T tallyforge-devserver --port N [--allow-origin ORIGIN]...\n"
               "       tallyforge-devserver --port N --token-file FILE [--allow-origin ORIGIN]..."
            << std::endl;
  std::exit(2);
}

// The token from the file, without the line break an editor or echo leaves after it;
// from the environment otherwise, taken out of it once read, so that no process this one
// starts inherits it.
std::string read_token(const char* file) {
  if (file != nullptr) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "tallyforge-devserver: cannot read the token file " << file << std::endl;
      std::exit(2);
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return std::string(tallyforge::trim(text));
  }
  const char* value = std::getenv(kTokenVariable);
  std::string token = value != nullptr ? value : "";
  tallyforge::platform::remove_environment_variable(kTokenVariable);
  return token;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tallyforge;
  // Before the settings are read: no core file or other process sees the passphrase.
  platform::keep_memory_private();
  platform::keep_heap_warm();
  devserver::RouteConfig config;
  long port = -1;
  const char* token_file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (i + 1 >= argc) usage();
    const char* value = argv[++i];
    if (flag == "--port") {
      char* end = nullptr;
      port = std::strtol(value, &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) usage();
    } else if (flag == "--token-file") {
      token_file = value;
    } else if (flag == "--allow-origin") {
      config.extra_origins.emplace_back(value);
    } else {
      usage();
    }
  }
  config.token = read_token(token_file);
  if (port < 0 || config.token.empty()) usage();

  Settings settings = load_settings(platform::config_dir());
  auto app = open_app(settings);
  const std::string& backup_dir = settings.backup_dir;
  printing::ReceiptPrinter printer(
      platform::config_dir(), printing::kPrintLimit,
      {store_path().parent_path(),
       std::filesystem::path(std::u8string(backup_dir.begin(), backup_dir.end())),
       platform::cache_dir()});
  ScaleLabelSettings scale_labels(platform::config_dir());
  StockSettings stock(platform::config_dir());
  Bridge bridge(app_operations(*app, printer, scale_labels, stock));
  try {
    devserver::HttpServer server(static_cast<std::uint16_t>(port));
    config.port = server.port();
    std::cout << "listening on http://127.0.0.1:" << server.port() << "/" << std::endl;
    server.serve([&](const devserver::Request& request) {
      return devserver::route(request, config, bridge);
    });
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << std::endl;
    return 1;
  }
}
