#include "support/https_server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace tallyforge::testing {
namespace {

void add_extension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A self-signed certificate for 127.0.0.1 that is its own authority, written to ca_file;
// the server takes the certificate and its key.
std::pair<X509*, EVP_PKEY*> make_certificate(const std::filesystem::path& ca_file) {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_set_pubkey(cert, key);
  add_extension(cert, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
  add_extension(cert, NID_subject_alt_name, "IP:127.0.0.1");
  add_extension(cert, NID_subject_key_identifier, "hash");
  X509_sign(cert, key, EVP_sha256());

  FILE* out = std::fopen(ca_file.c_str(), "w");
  PEM_write_X509(out, cert);
  std::fclose(out);
  return {cert, key};
}

}  // namespace

HttpsServer::HttpsServer(const std::filesystem::path& dir) : ca_file_(dir / "ca.pem") {
  const auto [cert, key] = make_certificate(ca_file_);
  server_ = std::make_unique<httplib::SSLServer>(cert, key);
  X509_free(cert);
  EVP_PKEY_free(key);
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    const Route route = route_of(request.path);
    response.status = route.status;
    switch (route.mode) {
      case Route::Mode::Normal:
        response.set_content(route.body, "application/octet-stream");
        return;
      case Route::Mode::CutOff:
        // The provider stops after half the announced length, which drops the connection.
        response.set_content_provider(
            route.body.size(), "application/octet-stream",
            [body = route.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              if (offset != 0) return false;
              sink.write(body.data(), body.size() / 2);
              return true;
            });
        return;
      case Route::Mode::Silent:
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return;
    }
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ < 0) throw std::runtime_error("cannot listen on 127.0.0.1");
  listener_ = std::thread([this] { server_->listen_after_bind(); });
  for (int waited = 0; !server_->is_running() && waited < 5000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

HttpsServer::~HttpsServer() {
  stopping_ = true;
  server_->stop();
  listener_.join();
}

void HttpsServer::set(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

HttpsServer::Route HttpsServer::route_of(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto it = routes_.find(path);
  return it != routes_.end() ? it->second : Route{404, "not found"};
}

int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace tallyforge::testing
