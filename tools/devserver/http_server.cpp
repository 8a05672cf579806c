#include "http_server.hpp"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <semaphore>
#include <system_error>

#include "bridge/bridge.hpp"

namespace tallyforge::devserver {
namespace {

constexpr std::size_t kMaxBody = std::size_t{4} * 1024 * 1024;
// How long the server waits for each read or write on a connection, and for the first
// byte of a request. The page and the tests send a request whole at once; a client that
// stops half-way is given up after this.
constexpr time_t kTimeLimitSeconds = 2;
// Threads that read requests and write replies, each holding one connection at a time:
// many more than calls run at once, so that clients that stop half-way through a request
// hold threads of their own and not the ones the page's calls need.
constexpr std::size_t kConnectionThreads = 64;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A body whose length two headers could tell apart is how a request hides in another; so
// is a framing other than one plain chunked, which cpp-httplib would read to the close.
bool ambiguous_length(const httplib::Request& request) {
  if (request.get_header_value_count("Content-Length") > 1) return true;
  if (!request.has_header("Transfer-Encoding")) return false;
  return request.has_header("Content-Length") ||
         request.get_header_value_count("Transfer-Encoding") > 1 ||
         lower(request.get_header_value("Transfer-Encoding")) != "chunked";
}

// The status that refuses a request from its headers alone, or 0. A body longer than the
// bound is refused before it is read; a chunked one, whose length the headers do not
// give, is refused by read_body.
int refusal(const httplib::Request& request) {
  if (ambiguous_length(request)) return 400;
  if (!request.has_header("Content-Length")) return 0;
  const std::string value = request.get_header_value("Content-Length");
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (error == std::errc::result_out_of_range) return 413;
  if (error != std::errc{} || end != value.data() + value.size()) return 400;
  return length > kMaxBody ? 413 : 0;
}

void refuse(httplib::Response& response, int status) {
  response.status = status;
  response.set_content(status == 413 ? "body too large" : "malformed request", "text/plain");
}

// The body, whatever its framing, or nullopt with the refusal in response. A request
// with neither Content-Length nor Transfer-Encoding has no body (RFC 9112, 6.3), which
// cpp-httplib would instead wait for until the client closed.
std::optional<std::string> read_body(const httplib::Request& request, httplib::Response& response,
                                     const httplib::ContentReader& read) {
  if (!request.has_header("Content-Length") && !request.has_header("Transfer-Encoding")) {
    return std::string{};
  }
  // The page sends JSON; cpp-httplib would read a form's parts, not the body.
  if (request.is_multipart_form_data()) {
    refuse(response, 400);
    return std::nullopt;
  }
  std::string body;
  bool too_large = false;
  const bool whole = read([&](const char* data, std::size_t size) {
    too_large = size > kMaxBody - body.size();
    if (!too_large) body.append(data, size);
    return !too_large;
  });
  if (whole) return body;
  refuse(response, too_large ? 413 : 400);
  return std::nullopt;
}

// Holds one of the handler's turns while it answers.
class CallTurn {
 public:
  explicit CallTurn(std::counting_semaphore<>& turns) : turns_(turns) { turns_.acquire(); }
  ~CallTurn() { turns_.release(); }
  CallTurn(const CallTurn&) = delete;
  CallTurn& operator=(const CallTurn&) = delete;

 private:
  std::counting_semaphore<>& turns_;
};

Request to_request(const httplib::Request& from, std::string body) {
  Request request{from.method, from.path, {}, std::move(body)};
  for (const auto& [name, value] : from.headers) request.headers.emplace(lower(name), value);
  return request;
}

// cpp-httplib's compiled library listens with a backlog of 5: a few connections opened
// together fill it before the accepting thread runs, and the next one's SYN is dropped
// and sent again a second later. Listening again on the bound socket widens the backlog.
class Server : public httplib::Server {
 public:
  void widen_backlog() { ::listen(svr_sock_, SOMAXCONN); }
};

}  // namespace

struct HttpServer::Impl {
  Server server;
  // One handler per call that the store can serve at once, and one for each call that
  // the bridge's printer lane takes, which may wait on a stalled printer meanwhile; more
  // calls wait here, after their whole request has been read.
  std::counting_semaphore<> calls{
      static_cast<std::ptrdiff_t>(Store::kConnections + Bridge::kPrinterCalls)};
};

std::string Request::header(const std::string& lower_name) const {
  const auto it = headers.find(lower_name);
  return it == headers.end() ? std::string{} : it->second;
}

HttpServer::HttpServer(std::uint16_t port) : impl_(std::make_unique<Impl>()) {
  auto& server = impl_->server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kConnectionThreads); };
  // A reply goes out in two writes; without this the second waits for the client's
  // delayed acknowledgement.
  server.set_tcp_nodelay(true);
  server.set_read_timeout(kTimeLimitSeconds);
  server.set_write_timeout(kTimeLimitSeconds);
  server.set_keep_alive_timeout(kTimeLimitSeconds);
  // One request per connection: nothing left on a connection after a refused request is
  // ever read as a request of its own, and no idle connection keeps a thread waiting.
  server.set_keep_alive_max_count(1);
  server.set_payload_max_length(kMaxBody);
  server.set_default_headers(
      {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});
  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                              : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    throw std::system_error(std::make_error_code(std::errc::address_in_use), "bind 127.0.0.1");
  }
  server.widen_backlog();
  port_ = static_cast<std::uint16_t>(bound);
}

HttpServer::~HttpServer() = default;

void HttpServer::serve(const Handler& handler) {
  auto& server = impl_->server;
  // A client that asks before sending its body learns of a refusal before it sends it.
  server.set_expect_100_continue_handler(
      [](const httplib::Request& request, httplib::Response& response) {
        const int status = refusal(request);
        if (status == 0) return 100;
        refuse(response, status);
        return status;
      });
  server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    const int status = refusal(request);
    if (status == 0) return httplib::Server::HandlerResponse::Unhandled;
    refuse(response, status);
    return httplib::Server::HandlerResponse::Handled;
  });
  const auto answer = [this, &handler](const httplib::Request& request, httplib::Response& response,
                                       std::string body) {
    const CallTurn turn(impl_->calls);
    Response reply = handler(to_request(request, std::move(body)));
    response.status = reply.status;
    // The body goes out as it is. cpp-httplib compresses a body set whole for any client
    // that accepts br, at brotli's slowest quality: 24 s for a catalogue of 30,000
    // products, to a browser on the same machine. A body from a provider of known length
    // it writes unchanged.
    auto sent = std::make_shared<const std::string>(std::move(reply.body));
    response.set_content_provider(
        sent->size(), reply.content_type,
        [sent](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          return sink.write(sent->data() + offset, length);
        });
  };
  const auto without_body = [answer](const httplib::Request& request, httplib::Response& response) {
    answer(request, response, {});
  };
  // The methods that may carry a body read it here, within the bound whatever its
  // framing; cpp-httplib's own bound covers Content-Length only.
  const auto with_body = [answer](const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& read) {
    if (auto body = read_body(request, response, read)) {
      answer(request, response, std::move(*body));
    }
  };
  // Every method reaches the handler, which decides what each path accepts; HEAD is
  // answered as GET without its body.
  server.Get(".*", without_body);
  server.Options(".*", without_body);
  server.Post(".*", with_body);
  server.Put(".*", with_body);
  server.Patch(".*", with_body);
  server.Delete(".*", with_body);
  server.listen_after_bind();
}

}  // namespace tallyforge::devserver
