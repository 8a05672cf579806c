#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tallyforge::devserver {

struct Request {
  std::string method;
  std::string path;                            // without the query
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::string header(const std::string& lower_name) const;
};

struct Response {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;
};

// HTTP/1.1 on 127.0.0.1 only, for a browser and test scripts on the same machine: one
// request per connection, a fixed pool of threads for connections and a smaller number
// of handlers at once, short read and write time-outs, a bound on the body whatever its
// framing (413), and a refusal of requests whose length is ambiguous (two Content-Length
// headers, one beside a Transfer-Encoding, or a Transfer-Encoding other than chunked).
class HttpServer {
 public:
  using Handler = std::function<Response(const Request&)>;

  // Binds 127.0.0.1:port (0 picks a free port). Throws std::system_error.
  explicit HttpServer(std::uint16_t port);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // Serves until the process ends.
  void serve(const Handler& handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
};

}  // namespace tallyforge::devserver
