/*
 * Builds the page's script: a first line sets window.__tallyforgeBridge to the operation names,
 * transport and token, and the first embedded file follows, so its code finds that object already
 * set when it runs.
 */
#include "bridge/bridge_script.hpp"

#include <span>

#include "embedded/embedded_file.hpp"

namespace tallyforge {
namespace embedded {
std::span<const EmbeddedFile> bridge_script_files();
}

std::string bridge_script(const OperationTable& table, std::string_view transport,
                          std::string_view token) {
  const Json config{{"operations", table.names()},
                    {"transport", std::string(transport)},
                    {"token", std::string(token)}};
  std::string script = "window.__tallyforgeBridge = " + config.dump() + ";\n";
  script.append(embedded::bridge_script_files().front().bytes);
  return script;
}

}  // namespace tallyforge
