// The development server's HTTP transport against requests that the page never sends:
// ambiguous lengths, a request hidden in a body, bodies over the bound, HEAD, a query
// after the operation, other sites asking for the bridge script that holds the token,
// and clients that stop half-way through a request; and its token, which no other user
// can read off its command line.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <regex>
#include <vector>

#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "version.hpp"

namespace tallyforge {
namespace {

using namespace std::chrono_literals;

std::map<std::string, std::string> env_with_token(const std::filesystem::path& root,
                                                  const std::string& token) {
  auto env = testing::isolated_env(root);
  env["TALLYFORGE_DEVSERVER_TOKEN"] = token;
  return env;
}

class DevServer : public ::testing::Test {
 protected:
  DevServer()
      : server_({TALLYFORGE_DEVSERVER_EXE, "--port", "0"}, env_with_token(dir_.path(), "T"),
                dir_.path(), dir_.path()) {
    EXPECT_TRUE(server_.wait_for_output("listening on", 60s)) << server_.err();
    std::smatch match;
    const std::string out = server_.out();
    if (std::regex_search(out, match, std::regex(R"(127\.0\.0\.1:(\d+)/)"))) {
      port_ = std::stoi(match[1]);
    }
  }

  // A connection to the server, or -1.
  int connect_to_server() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    return -1;
  }

  // Sends raw bytes on one connection and returns everything the server writes back
  // before it closes the connection or goes quiet for `quiet` seconds. The server may
  // close before it has read everything; what it wrote is read all the same.
  std::string exchange(const std::string& raw, time_t quiet = 2) const {
    const int fd = connect_to_server();
    std::string reply;
    if (fd >= 0) {
      ::send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
      timeval limit{quiet, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      char chunk[4096];
      for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) {
        reply.append(chunk, static_cast<std::size_t>(n));
      }
      ::close(fd);
    }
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

// Compressing costs more than it saves to a browser on the same machine: a catalogue of
// tens of thousands of products took seconds at brotli's best.
TEST_F(DevServer, RepliesGoOutUncompressedWhateverTheClientAccepts) {
  for (const std::string accepted : {"br", "gzip, deflate, br", "gzip"}) {
    const std::string reply =
        exchange("POST /bridge/GetClients HTTP/1.1\r\n" + head() + "Accept-Encoding: " + accepted +
                 "\r\nContent-Length: 2\r\n\r\n[]");
    EXPECT_EQ(reply.find("Content-Encoding"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\r\n\r\n{\"ok\":true,\"value\":[]}"), std::string::npos) << reply;
  }
}

TEST_F(DevServer, HeadHasNoBodyAndAQueryIsNoPartOfTheName) {
  const std::string head_reply = exchange("HEAD / HTTP/1.1\r\n" + head() + "\r\n");
  EXPECT_EQ(head_reply.rfind("HTTP/1.1 200 ", 0), 0U) << head_reply;
  EXPECT_EQ(head_reply.substr(head_reply.find("\r\n\r\n") + 4), "");

  const std::string version = exchange("POST /bridge/GetVersion?cache=1 HTTP/1.1\r\n" + head() +
                                       "Content-Length: 2\r\n\r\n[]");
  EXPECT_NE(version.find("\r\n\r\n{\"ok\":true,\"value\":\"" + std::string(kVersion) + "\"}"),
            std::string::npos)
      << version;
}

// A body over the 4 MB bound is refused with 413 before it reaches the bridge, whether
// its length is given or it comes in chunks; a small chunked body goes through.
TEST_F(DevServer, BodiesOverTheBoundAreRefusedWhateverTheirFramingAndNothingIsStored) {
  // Arguments that SaveClient takes: a name and 5 MB of white space.
  const std::string big = "[\"Big\"" + std::string(std::size_t{5} << 20, ' ') + "]";
  std::string chunks;
  for (std::size_t at = 0; at < big.size(); at += 65536) {
    const std::string chunk = big.substr(at, 65536);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    chunks += size + chunk + "\r\n";
  }
  const std::string save = "POST /bridge/SaveClient HTTP/1.1\r\n" + head();
  const std::string replies[] = {
      exchange(save + "Transfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n"),
      exchange(save + "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big),
  };
  for (const auto& reply : replies) EXPECT_EQ(reply.rfind("HTTP/1.1 413 ", 0), 0U) << reply;

  const std::string small = exchange(save + "Transfer-Encoding: chunked\r\n\r\n3\r\n[\"S\r\n" +
                                     "6\r\nmall\"]\r\n0\r\n\r\n");
  EXPECT_EQ(small.rfind("HTTP/1.1 200 ", 0), 0U) << small;
  const std::string clients =
      exchange("POST /bridge/GetClients HTTP/1.1\r\n" + head() + "Content-Length: 2\r\n\r\n[]");
  EXPECT_NE(clients.find("\r\n\r\n{\"ok\":true,\"value\":[{\"id\":1,\"name\":\"Small\""),
            std::string::npos)
      << clients;
  EXPECT_EQ(clients.find("Big"), std::string::npos) << clients;
}

// The script that holds the token goes to the page's own <script> tag (Sec-Fetch-Site:
// same-origin) and to an address typed by hand (none), never to another site's page, to
// a request that does not say where it comes from, or to a foreign Origin or Host.
TEST_F(DevServer, TheTokenScriptGoesOnlyToThePagesOwnOrigin) {
  const auto script = [this](const std::string& headers, const std::string& host = {}) {
    return exchange("GET /__bridge.js HTTP/1.1\r\n" + head(host) + headers + "\r\n");
  };
  const std::string own = ":" + std::to_string(port_);
  for (const std::string site : {"same-origin", "none"}) {
    const std::string reply = script("Sec-Fetch-Site: " + site + "\r\n");
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 ", 0), 0U) << site << reply;
    EXPECT_NE(reply.find("\"token\":\"T\""), std::string::npos) << site;
  }
  const std::string refused[] = {
      script("Sec-Fetch-Site: cross-site\r\n"),
      script("Sec-Fetch-Site: same-site\r\n"),
      script(""),
      script("Sec-Fetch-Site: same-origin\r\nOrigin: http://evil.example\r\n"),
      script("Sec-Fetch-Site: same-origin\r\n", "rebound.example" + own),
  };
  for (const auto& reply : refused) {
    EXPECT_EQ(reply.rfind("HTTP/1.1 403 ", 0), 0U) << reply;
    EXPECT_EQ(reply.find("\"T\""), std::string::npos) << reply;
  }
}

// Clients that send part of a request and wait hold connections of their own: a call
// made while they are all still open (the server gives them up after 2 s) is answered.
// Sixteen is twice the calls the server runs at once.
TEST_F(DevServer, ACallIsAnsweredWhileHalfSentRequestsAreHeldOpen) {
  const std::string partial[] = {
      "POST /bridge/GetVersion HTTP/1.1\r\nHost: 127.0.0.1",
      "POST /bridge/GetVersion HTTP/1.1\r\n" + head() + "Content-Length: 2\r\n\r\n[",
  };
  std::vector<int> held;
  for (int i = 0; i < 16; ++i) {
    const int fd = connect_to_server();
    ASSERT_GE(fd, 0);
    held.push_back(fd);
    const std::string& part = partial[i % 2];
    ASSERT_EQ(::send(fd, part.data(), part.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(part.size()));
  }

  const std::string version =
      exchange("POST /bridge/GetVersion HTTP/1.1\r\n" + head() + "Content-Length: 2\r\n\r\n[]", 30);
  EXPECT_NE(version.find("\r\n\r\n{\"ok\":true,\"value\":\"v1.5\"}"), std::string::npos) << version;

  // Each held connection still waits for the rest of its request: no answer, no close.
  std::size_t waiting = 0;
  for (const int fd : held) {
    char byte;
    if (::recv(fd, &byte, 1, MSG_DONTWAIT) == -1 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      ++waiting;
    }
    ::close(fd);
  }
  EXPECT_EQ(waiting, held.size()) << "the call was answered only after held connections ended";
}

std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whatever any user of the machine can read of a process: its command line. The token
// comes from the environment, which the server clears once read, or from a file.
TEST_F(DevServer, TheTokenIsNeverOnTheCommandLine) {
  const auto cmdline = [](const testing::Process& p) {
    return file_text("/proc/" + std::to_string(p.pid()) + "/cmdline");
  };
  const std::string arguments =
      std::string(TALLYFORGE_DEVSERVER_EXE) + '\0' + "--port" + '\0' + "0" + '\0';
  EXPECT_EQ(cmdline(server_), arguments);
  const std::string version =
      exchange("POST /bridge/GetVersion HTTP/1.1\r\n" + head() + "Content-Length: 2\r\n\r\n[]");
  EXPECT_EQ(version.rfind("HTTP/1.1 200 ", 0), 0U) << version;

  // A store of its own: the fixture's server holds the first.
  const auto second = dir_ / "second";
  const std::string token = "7c1f0e-from-a-file";
  std::filesystem::create_directories(second);
  std::ofstream(second / "token") << token << "\n";
  testing::Process from_file(
      {TALLYFORGE_DEVSERVER_EXE, "--port", "0", "--token-file", (second / "token").string()},
      testing::isolated_env(second), second, second);
  ASSERT_TRUE(from_file.wait_for_output("listening on", 60s)) << from_file.err();
  EXPECT_EQ(cmdline(from_file).find(token), std::string::npos);

  const std::string missing = (second / "missing").string();
  const std::vector<std::string> refused[] = {
      {TALLYFORGE_DEVSERVER_EXE, "--port", "0", "--token", "T"},
      {TALLYFORGE_DEVSERVER_EXE, "--port", "0"},
      {TALLYFORGE_DEVSERVER_EXE, "--port", "0", "--token-file", missing},
  };
  for (const auto& argv : refused) {
    SCOPED_TRACE(argv.back());
    const auto root = dir_ / ("refused" + std::to_string(&argv - refused));
    std::filesystem::create_directories(root);
    testing::Process p(argv, testing::isolated_env(root), root, root);
    EXPECT_EQ(p.wait(30s), 2);
    EXPECT_NE(p.err().find("tallyforge-devserver"), std::string::npos) << p.err();
  }
}

}  // namespace
}  // namespace tallyforge
