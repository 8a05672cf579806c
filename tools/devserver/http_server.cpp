#include "http_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "store/store.hpp"

namespace tallyforge::devserver {
namespace {

constexpr std::size_t kMaxBody = std::size_t{4} * 1024 * 1024;
constexpr time_t kTimeLimitSeconds = 5;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A body whose length two headers could tell apart is how a request hides in another.
bool ambiguous_length(const httplib::Request& request) {
  return request.get_header_value_count("Content-Length") > 1 ||
         (request.has_header("Content-Length") && request.has_header("Transfer-Encoding"));
}

Request to_request(const httplib::Request& from) {
  Request request{from.method, from.path, {}, from.body};
  for (const auto& [name, value] : from.headers) request.headers.emplace(lower(name), value);
  return request;
}

}  // namespace

struct HttpServer::Impl {
  httplib::Server server;
};

std::string Request::header(const std::string& lower_name) const {
  const auto it = headers.find(lower_name);
  return it == headers.end() ? std::string{} : it->second;
}

HttpServer::HttpServer(std::uint16_t port) : impl_(std::make_unique<Impl>()) {
  auto& server = impl_->server;
  // One thread per call that the store can serve at once; more connections wait.
  server.new_task_queue = [] { return new httplib::ThreadPool(Store::kConnections); };
  // A reply goes out in two writes; without this a kept-alive call waits for the
  // client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  server.set_read_timeout(kTimeLimitSeconds);
  server.set_write_timeout(kTimeLimitSeconds);
  server.set_keep_alive_timeout(kTimeLimitSeconds);
  server.set_payload_max_length(kMaxBody);
  server.set_default_headers(
      {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});
  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                              : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    throw std::system_error(std::make_error_code(std::errc::address_in_use), "bind 127.0.0.1");
  }
  port_ = static_cast<std::uint16_t>(bound);
}

HttpServer::~HttpServer() = default;

void HttpServer::serve(const Handler& handler) {
  auto& server = impl_->server;
  server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    if (!ambiguous_length(request)) return httplib::Server::HandlerResponse::Unhandled;
    response.status = 400;
    response.set_header("Connection", "close");
    response.set_content("malformed request", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });
  const auto answer = [&handler](const httplib::Request& request, httplib::Response& response) {
    const Response reply = handler(to_request(request));
    response.status = reply.status;
    response.set_content(reply.body, reply.content_type.c_str());
  };
  // Every method reaches the handler, which decides what each path accepts; HEAD is
  // answered as GET without its body.
  server.Get(".*", answer);
  server.Post(".*", answer);
  server.Put(".*", answer);
  server.Patch(".*", answer);
  server.Delete(".*", answer);
  server.Options(".*", answer);
  server.listen_after_bind();
}

}  // namespace tallyforge::devserver
