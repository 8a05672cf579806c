#pragma once

#include <chrono>
#include <string>

namespace tallyforge {

struct HttpsOptions {
  std::chrono::seconds connect_limit{5};
  // The whole exchange must end within this time.
  std::chrono::seconds total_limit{10};
  // A transfer slower than 1 KiB/s for this long is given up.
  std::chrono::seconds stall_limit{30};
  std::size_t max_bytes = 512U << 20;
  // An extra certificate authority (PEM) to trust besides the system's.
  std::string extra_ca_file;
};

struct HttpsReply {
  // False when no reply came at all: no connection, name not found, certificate
  // refused, time-out before any answer.
  bool answered = false;
  // False when the transfer broke off after the reply began.
  bool complete = false;
  std::string body;  // whatever arrived, whatever the HTTP status
  std::string error;
};

// GET over HTTPS only (redirects too), with certificate and host checks.
HttpsReply https_get(const std::string& url, const HttpsOptions& options);

}  // namespace tallyforge
