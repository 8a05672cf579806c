// The development server's HTTP transport against requests that the page never sends:
// ambiguous lengths, a request hidden in a body, HEAD, a query after the operation, a
// foreign Host asking for the bridge script that holds the token.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "version.hpp"

namespace tallyforge {
namespace {

using namespace std::chrono_literals;

class DevServer : public ::testing::Test {
 protected:
  DevServer()
      : server_({TALLYFORGE_DEVSERVER_EXE, "--port", "0", "--token", "T"},
                testing::isolated_env(dir_.path()), dir_.path(), dir_.path()) {
    EXPECT_TRUE(server_.wait_for_output("listening on", 60s)) << server_.err();
    std::smatch match;
    const std::string out = server_.out();
    if (std::regex_search(out, match, std::regex(R"(127\.0\.0\.1:(\d+)/)"))) {
      port_ = std::stoi(match[1]);
    }
  }

  // Sends raw bytes on one connection and returns everything the server writes back
  // before it closes the connection or goes quiet.
  std::string exchange(const std::string& raw) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      ::send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
      timeval limit{2, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      char chunk[4096];
      for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) {
        reply.append(chunk, static_cast<std::size_t>(n));
      }
    }
    ::close(fd);
    return reply;
  }

  std::string head(const std::string& host = {}) const {
    return "Host: " + (host.empty() ? "127.0.0.1:" + std::to_string(port_) : host) +
           "\r\nX-Tallyforge-Token: T\r\nConnection: close\r\n";
  }

  static int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  testing::TempDir dir_;
  testing::Process server_;
  int port_ = 0;
};

TEST_F(DevServer, RequestsOfAmbiguousLengthAreRefusedAndNothingHiddenRuns) {
  const std::string hidden =
      "POST /bridge/SaveClient HTTP/1.1\r\n" + head() + "Content-Length: 8\r\n\r\n[\"evil\"]";
  const std::string replies[] = {
      exchange("POST /bridge/GetVersion HTTP/1.1\r\n" + head() +
               "Content-Length: 2\r\nContent-Length: 40\r\n\r\n[]"),
      exchange("POST /bridge/GetVersion HTTP/1.1\r\n" + head() +
               "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + hidden),
  };
  for (const auto& reply : replies) {
    EXPECT_EQ(reply.rfind("HTTP/1.1 400 ", 0), 0U) << reply;
    EXPECT_EQ(count(reply, "HTTP/1.1 "), 1) << reply;
  }
  const std::string clients =
      exchange("POST /bridge/GetClients HTTP/1.1\r\n" + head() + "Content-Length: 2\r\n\r\n[]");
  EXPECT_NE(clients.find("\r\n\r\n{\"ok\":true,\"value\":[]}"), std::string::npos) << clients;
}

TEST_F(DevServer, HeadHasNoBodyAQueryIsNoPartOfTheNameAndAForeignHostGetsNoScript) {
  const std::string head_reply = exchange("HEAD / HTTP/1.1\r\n" + head() + "\r\n");
  EXPECT_EQ(head_reply.rfind("HTTP/1.1 200 ", 0), 0U) << head_reply;
  EXPECT_EQ(head_reply.substr(head_reply.find("\r\n\r\n") + 4), "");

  const std::string version = exchange("POST /bridge/GetVersion?cache=1 HTTP/1.1\r\n" + head() +
                                       "Content-Length: 2\r\n\r\n[]");
  EXPECT_NE(version.find("\r\n\r\n{\"ok\":true,\"value\":\"" + std::string(kVersion) + "\"}"),
            std::string::npos)
      << version;

  const std::string script = exchange("GET /__bridge.js HTTP/1.1\r\n" +
                                      head("rebound.example:" + std::to_string(port_)) + "\r\n");
  EXPECT_EQ(script.rfind("HTTP/1.1 403 ", 0), 0U) << script;
  EXPECT_EQ(script.find("\"T\""), std::string::npos);
}

}  // namespace
}  // namespace tallyforge
