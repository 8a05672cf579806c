#pragma once

#include <string>
#include <vector>

#include "bridge/bridge.hpp"
#include "http_server.hpp"

namespace tallyforge::devserver {

struct RouteConfig {
  std::uint16_t port = 0;
  std::string token;
  // Origins besides the server's own whose pages may call the bridge (a Vite dev server).
  std::vector<std::string> extra_origins;
};

// The page's files, with the HTTP bridge script put before the page's own script, and
// POST /bridge/<Operation> answered through the bridge.
Response route(const Request& request, const RouteConfig& config, const Bridge& bridge);

}  // namespace tallyforge::devserver
