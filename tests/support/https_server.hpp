#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace tallyforge::testing {

// A real HTTPS server on 127.0.0.1 with a throwaway certificate made for the test,
// answering each path as told.
class HttpsServer {
 public:
  struct Route {
    enum class Mode { Normal, CutOff, Silent };
    int status = 200;
    std::string body;
    // CutOff announces the whole body and sends half; Silent never answers.
    Mode mode = Mode::Normal;
  };

  // Writes the certificate to dir/ca.pem for the client to trust.
  explicit HttpsServer(const std::filesystem::path& dir);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  void set(const std::string& path, Route route);
  std::string base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& ca_file() const { return ca_file_; }

 private:
  Route route_of(const std::string& path);

  std::filesystem::path ca_file_;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::thread listener_;
};

// A local port that nothing listens on.
int closed_port();

}  // namespace tallyforge::testing
