/*
 * Fetches one https address with libcurl and gathers the body in memory. https_get sets up a
 * handle for the single transfer; while it runs, libcurl calls receive for each piece of the body
 * and, if an extra authority is given, add_extra_ca while it prepares TLS. Both work through
 * pointers to data of the caller or of https_get, which must stay alive until curl_easy_perform
 * returns.
 */
#include "update/https_client.hpp"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>

namespace tallyforge {
namespace {

struct Transfer {
  std::string* body;
  std::size_t max_bytes;
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Any count other than n makes libcurl end the transfer with a write error. With a limit of 10
  // and 8 bytes held, 2 more are taken but 3 are refused whole.
  if (transfer->body->size() + n > transfer->max_bytes) return 0;  // stops the transfer
  transfer->body->append(data, n);
  return n;
}

// Adds the extra authority to the certificates that the connection trusts, keeping the
// system's own.
CURLcode add_extra_ca(CURL*, void* ssl_ctx, void* user) {
  const auto* path = static_cast<const std::string*>(user);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path->c_str(), "r"), &std::fclose);
  if (!file) return CURLE_SSL_CACERT_BADFILE;
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  int added = 0;
  // Reading stops at the end of the file or at the first block that does not parse; certificates
  // added before that stay. The store takes its own reference, so each one is freed here.
  while (X509* cert = PEM_read_X509(file.get(), nullptr, nullptr, nullptr)) {
    added += X509_STORE_add_cert(store, cert);
    X509_free(cert);
  }
  return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

}  // namespace

HttpsReply https_get(const std::string& url, const HttpsOptions& options) {
  // Global set-up runs once per process, on the first call, and its result is kept: after a
  // failure every later call fails too.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  HttpsReply reply;
  std::unique_ptr<CURL, void (*)(CURL*)> curl(initialised ? curl_easy_init() : nullptr,
                                              &curl_easy_cleanup);
  if (!curl) {
    reply.error = "the HTTPS client cannot start";
    return reply;
  }
  Transfer transfer{&reply.body, options.max_bytes};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_limit.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(options.total_limit.count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1024L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_limit.count()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, receive);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  if (!options.extra_ca_file.empty()) {
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, add_extra_ca);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &options.extra_ca_file);
  }
  const CURLcode rc = curl_easy_perform(c);
  // Asked for even after a failure: a transfer that broke off midway has a status and so counts as
  // answered but not complete. Zero means that no status line arrived.
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  reply.answered = status != 0;
  reply.complete = rc == CURLE_OK;
  if (rc != CURLE_OK) reply.error = curl_easy_strerror(rc);
  return reply;
}

}  // namespace tallyforge
