#include "http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <thread>

#include "text/trim.hpp"

namespace tallyforge::devserver {
namespace {

constexpr std::size_t kMaxHeader = std::size_t{64} * 1024;
constexpr std::size_t kMaxBody = std::size_t{64} * 1024 * 1024;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    default:
      return "Error";
  }
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads more bytes into buffer; false when the peer closed or failed.
bool receive(int fd, std::string& buffer) {
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

// Parses the head of one request; false when it is malformed.
bool parse_head(std::string_view head, Request& request) {
  const auto line_end = head.find("\r\n");
  const std::string_view line = head.substr(0, line_end);
  const auto first = line.find(' ');
  const auto second = line.find(' ', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  request.method = std::string(line.substr(0, first));
  request.path = std::string(line.substr(first + 1, second - first - 1));
  std::size_t pos = line_end == std::string_view::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    auto end = head.find("\r\n", pos);
    if (end == std::string_view::npos) end = head.size();
    const std::string_view header = head.substr(pos, end - pos);
    const auto colon = header.find(':');
    if (colon == std::string_view::npos) return false;
    request.headers[lower(std::string(header.substr(0, colon)))] =
        std::string(trim(header.substr(colon + 1)));
    pos = end + 2;
  }
  return true;
}

void write_response(int fd, const Response& response, bool keep_alive) {
  std::string head =
      "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) +
      "\r\nContent-Type: " + response.content_type +
      "\r\nContent-Length: " + std::to_string(response.body.size()) +
      "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: " +
      (keep_alive ? "keep-alive" : "close") + "\r\n\r\n";
  if (send_all(fd, head)) send_all(fd, response.body);
}

void serve_connection(int fd, const HttpServer::Handler& handler) {
  std::string buffer;
  for (;;) {
    std::size_t head_end;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (buffer.size() > kMaxHeader || !receive(fd, buffer)) return;
    }
    Request request;
    if (!parse_head(std::string_view(buffer).substr(0, head_end), request)) {
      write_response(fd, {400, "text/plain", "malformed request"}, false);
      return;
    }
    buffer.erase(0, head_end + 4);
    std::size_t length = 0;
    if (const auto value = request.header("content-length"); !value.empty()) {
      try {
        length = std::stoull(value);
      } catch (const std::exception&) {
        write_response(fd, {400, "text/plain", "bad content length"}, false);
        return;
      }
    }
    if (length > kMaxBody) {
      write_response(fd, {413, "text/plain", "request too large"}, false);
      return;
    }
    while (buffer.size() < length) {
      if (!receive(fd, buffer)) return;
    }
    request.body = buffer.substr(0, length);
    buffer.erase(0, length);
    const bool keep_alive = lower(request.header("connection")) != "close";
    write_response(fd, handler(request), keep_alive);
    if (!keep_alive) return;
  }
}

}  // namespace

std::string Request::header(const std::string& lower_name) const {
  const auto it = headers.find(lower_name);
  return it == headers.end() ? std::string{} : it->second;
}

HttpServer::HttpServer(std::uint16_t port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0) {
    const int error = errno;
    ::close(listener_);
    throw std::system_error(error, std::generic_category(), "bind 127.0.0.1");
  }
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
}

HttpServer::~HttpServer() {
  if (listener_ >= 0) ::close(listener_);
}

void HttpServer::serve(const Handler& handler) {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::thread([fd, &handler] {
      serve_connection(fd, handler);
      ::close(fd);
    }).detach();
  }
}

}  // namespace tallyforge::devserver
