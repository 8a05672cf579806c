#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace tallyforge::devserver {

struct Request {
  std::string method;
  std::string path;                            // as sent, query included
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::string header(const std::string& lower_name) const;
};

struct Response {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;
};

// A small HTTP/1.1 server on 127.0.0.1 only, one thread per connection. Enough for a
// browser and test scripts on the same machine; not for any network.
class HttpServer {
 public:
  using Handler = std::function<Response(const Request&)>;

  // Binds 127.0.0.1:port (0 picks a free port). Throws std::system_error.
  explicit HttpServer(std::uint16_t port);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // Accepts connections until the process ends.
  [[noreturn]] void serve(const Handler& handler);

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace tallyforge::devserver
