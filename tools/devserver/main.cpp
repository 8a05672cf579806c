// tallyforge-devserver: the program's store and bridge over HTTP on 127.0.0.1, for
// browser tests and page development. Never shipped to shops.
//
//   tallyforge-devserver --port N --token T [--allow-origin http://localhost:5173]

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "bridge/app_operations.hpp"
#include "http_server.hpp"
#include "platform/folders.hpp"
#include "platform/memory.hpp"
#include "platform/process_guard.hpp"
#include "routes.hpp"
#include "startup/startup.hpp"

namespace {

[[noreturn]] void usage() {
  std::cerr << "usage: tallyforge-devserver --port N --token T [--allow-origin ORIGIN]..."
            << std::endl;
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tallyforge;
  // Before the settings are read: no core file or other process sees the passphrase.
  platform::keep_memory_private();
  platform::keep_heap_warm();
  devserver::RouteConfig config;
  long port = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (i + 1 >= argc) usage();
    const char* value = argv[++i];
    if (flag == "--port") {
      char* end = nullptr;
      port = std::strtol(value, &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) usage();
    } else if (flag == "--token") {
      config.token = value;
    } else if (flag == "--allow-origin") {
      config.extra_origins.emplace_back(value);
    } else {
      usage();
    }
  }
  if (port < 0 || config.token.empty()) usage();

  Settings settings = load_settings(platform::config_dir());
  auto app = open_app(settings);
  printing::ReceiptPrinter printer(platform::config_dir());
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
