#include "routes.hpp"

#include <openssl/crypto.h>

#include <algorithm>

#include "bridge/bridge_script.hpp"
#include "shell/page_files.hpp"

namespace tallyforge::devserver {
namespace {

constexpr std::string_view kBridgePath = "/bridge/";
constexpr std::string_view kBridgeScriptPath = "/__bridge.js";

std::vector<std::string> own_hosts(std::uint16_t port) {
  const std::string p = std::to_string(port);
  return {"127.0.0.1:" + p, "localhost:" + p};
}

// A page on another site may send requests here but must not be answered: its Origin
// (or, after DNS rebinding, its Host) gives it away.
bool trusted_sender(const Request& request, const RouteConfig& config) {
  const auto hosts = own_hosts(config.port);
  if (std::find(hosts.begin(), hosts.end(), request.header("host")) == hosts.end()) return false;
  const std::string origin = request.header("origin");
  if (origin.empty()) return true;
  for (const auto& host : hosts) {
    if (origin == "http://" + host) return true;
  }
  return std::find(config.extra_origins.begin(), config.extra_origins.end(), origin) !=
         config.extra_origins.end();
}

// The bridge script holds the token, and another site's page could read it through a
// <script> tag, which carries no Origin. Browsers say where a request comes from in
// Sec-Fetch-Site: same-origin for the page's own <script> tag (through the Vite dev
// server too, which passes it on), none for an address typed by hand, cross-site or
// same-site for another site's page. A request without the header is refused: a browser
// that does not send it (Safari before 16.4, Firefox before 90) would not mark another
// site's request either, and nothing that loads the script lacks it.
bool may_read_token_script(const Request& request) {
  const std::string site = request.header("sec-fetch-site");
  return site == "same-origin" || site == "none";
}

bool token_matches(const Request& request, const std::string& token) {
  const std::string given = request.header("x-tallyforge-token");
  return !token.empty() && given.size() == token.size() &&
         CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

// Every answer on the bridge path is the bridge's envelope; the status says the same
// for tools that look only at it.
Response envelope(int status, const CallResult& result) {
  return {status, "application/json", reply_envelope(result)};
}

Response bridge_call(const Request& request, const RouteConfig& config, const Bridge& bridge) {
  if (!token_matches(request, config.token)) {
    return envelope(403, {false, "missing or wrong token"});
  }
  const std::string name = request.path.substr(kBridgePath.size());
  if (bridge.table().find(name) == nullptr) {
    return envelope(404, refused(make_refusal("bad_call", "unknown operation: " + name)));
  }
  const CallResult result = bridge.call(name, request.body.empty() ? "[]" : request.body);
  return envelope(result.ok ? 200 : 400, result);
}

Response index_page() {
  std::string html(find_page_file("/")->bytes);
  const std::string tag = "<script src=\"" + std::string(kBridgeScriptPath) + "\"></script>";
  const auto head = html.find("<head>");
  html.insert(head == std::string::npos ? 0 : head + 6, tag);
  return {200, "text/html; charset=utf-8", html};
}

}  // namespace

Response route(const Request& request, const RouteConfig& config, const Bridge& bridge) {
  if (!trusted_sender(request, config)) return {403, "text/plain", "forbidden"};
  const std::string& path = request.path;
  if (path.starts_with(kBridgePath)) {
    if (request.method != "POST") return {405, "text/plain", "use POST"};
    return bridge_call(request, config, bridge);
  }
  if (request.method != "GET" && request.method != "HEAD") return {405, "text/plain", "use GET"};
  if (path == "/" || path == "/index.html") return index_page();
  if (path == kBridgeScriptPath) {
    if (!may_read_token_script(request)) return {403, "text/plain", "forbidden"};
    return {200, "text/javascript; charset=utf-8",
            bridge_script(bridge.table(), "http", config.token)};
  }
  if (const auto file = find_page_file(path)) {
    return {200, std::string(file->mime_type), std::string(file->bytes)};
  }
  return {404, "text/plain", "not found"};
}

}  // namespace tallyforge::devserver
