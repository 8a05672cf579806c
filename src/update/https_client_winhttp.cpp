/*
 * Fetches one https address through WinHTTP, following redirects itself. https_get loads the extra
 * authority, if one is given, and hands over to an Exchange, which opens a session, sends a
 * request per hop and reads the body of the last reply only. All hops and the body share one
 * deadline, set when the Exchange is made, and each wait is cut to what is left of it. Failures at
 * any step end in reply_.error, with whatever had been received still in the reply.
 */
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/wide_text.hpp"
#include "update/certificate_check_win32.hpp"
#include "update/https_client.hpp"

namespace tallyforge {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kMaxRedirects = 5;

struct InternetClose {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetClose>;

struct CertificateFree {
  void operator()(PCCERT_CONTEXT certificate) const { CertFreeCertificateContext(certificate); }
};

// Must be called straight after the call that failed, since another API call may overwrite the
// last error. Codes without a wording here still show their number; a time-out while sending reads
// "no connection: timed out (WinHTTP error 12002)".
std::string failure(const char* what) {
  const DWORD code = GetLastError();
  const char* meaning = "";
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
      meaning = ": timed out";
      break;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      meaning = ": host name not found";
      break;
    case ERROR_WINHTTP_CANNOT_CONNECT:
      meaning = ": connection refused";
      break;
    case ERROR_WINHTTP_CONNECTION_ERROR:
      meaning = ": connection broken";
      break;
    case ERROR_WINHTTP_SECURE_FAILURE:
      meaning = ": certificate refused";
      break;
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      meaning = ": TLS handshake failed";
      break;
  }
  return std::string(what) + meaning + " (WinHTTP error " + std::to_string(code) + ")";
}

struct Address {
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring object;  // path and query
};

// Nothing for an address that is not https://.
std::optional<Address> https_address(const std::wstring& url) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks for a pointer into url instead of a copy, so the parts
  // hold only while url lives; Address therefore takes its own strings.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
      parts.nScheme != INTERNET_SCHEME_HTTPS || parts.dwHostNameLength == 0) {
    return std::nullopt;
  }
  Address address{std::wstring(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
                  std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                      std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength)};
  // The fragment is for the client alone and is not sent. find gives npos when there is none, and
  // erase would throw on that, so it is capped at the size, where it erases nothing.
  address.object.erase(std::min(address.object.find(L'#'), address.object.size()));
  if (address.object.empty() || address.object.front() != L'/') address.object.insert(0, L"/");
  return address;
}

// The address that a Location header names, seen from the address that sent it.
std::wstring resolve(const Address& from, const std::wstring& location) {
  const std::size_t colon = location.find(L':');
  if (colon != std::wstring::npos && colon < location.find_first_of(L"/?#")) return location;
  if (location.starts_with(L"//")) return L"https:" + location;
  std::wstring origin = L"https://" + from.host + L":" + std::to_wstring(from.port);
  if (location.starts_with(L"/")) return origin + location;
  // The query is dropped before the last slash is sought, as it may hold slashes itself. From
  // "/a/b?x=1", the location "?y=2" gives "/a/b?y=2" and "c" gives "/a/c".
  const std::wstring path = from.object.substr(0, from.object.find(L'?'));
  if (location.starts_with(L"?")) return origin + path + location;
  return origin + path.substr(0, path.rfind(L'/') + 1) + location;
}

// WinHTTP takes a time-out of 0 as no limit, so a deadline already passed, or a remainder under a
// millisecond, becomes 1 ms. The upper bound keeps the value positive as an int for
// WinHttpSetTimeouts.
DWORD millis(Clock::duration duration) {
  const auto ms = std::chrono::duration_cast<milliseconds>(duration).count();
  return static_cast<DWORD>(std::clamp<long long>(ms, 1, 0x7fffffff));
}

bool set_number(HINTERNET handle, DWORD option, DWORD value) {
  return WinHttpSetOption(handle, option, &value, sizeof value);
}

// The first query has no buffer and is expected to fail, giving the size in bytes, terminator
// included. Any other error, such as a header that is not there, gives nothing. The second query
// sets size without the terminator, which the resize then cuts off.
std::optional<std::wstring> header(HINTERNET request, DWORD which) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  value.resize(size / sizeof(wchar_t));
  return value;
}

std::optional<std::uint64_t> content_length(HINTERNET request) {
  const auto text = header(request, WINHTTP_QUERY_CONTENT_LENGTH);
  if (!text) return std::nullopt;
  const std::string digits = platform::to_utf8(*text);
  std::uint64_t length = 0;
  // The whole text must be a number that fits: "12x" or an overflowing value counts as no length
  // announced, not as an error.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return length;
}

bool is_redirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Good for a single run, which moves the reply out. It keeps a reference to the options and a
// plain pointer to the extra trust, so both must outlive it. A null extra_ leaves the certificate
// check to WinHTTP alone.
class Exchange {
 public:
  Exchange(const HttpsOptions& options, const ExclusiveTrust* extra)
      : options_(options), extra_(extra), deadline_(Clock::now() + options.total_limit) {}

  HttpsReply run(const std::string& url) {
    session_.reset(WinHttpOpen(L"tallyforge", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session_) return give_up(failure("the HTTPS client cannot start"));
    std::wstring next = platform::to_wide(url);
    for (int redirects = 0;; ++redirects) {
      const auto address = https_address(next);
      if (!address) return give_up("only https:// addresses are fetched");
      if (!request(*address)) return std::move(reply_);
      const auto location = header(request_.get(), WINHTTP_QUERY_LOCATION);
      if (!is_redirect(status_) || !location) break;
      // Five redirects are followed, so at most six requests go out; a sixth redirect ends the
      // run. A redirect status without a Location header is not followed, and its body is read as
      // the final reply.
      if (redirects == kMaxRedirects) return give_up("too many redirects");
      next = resolve(*address, *location);
    }
    if (receive_body()) reply_.complete = true;
    return std::move(reply_);
  }

 private:
  HttpsReply give_up(std::string error) {
    reply_.error = std::move(error);
    return std::move(reply_);
  }

  Clock::duration remaining() const { return deadline_ - Clock::now(); }

  // Waiting for the server's next bytes ends at the stall limit or the deadline.
  DWORD reply_wait() const {
    return millis(std::min<Clock::duration>(options_.stall_limit, remaining()));
  }
  bool wait_at_most_for_data() {
    const DWORD wait = reply_wait();
    return set_number(request_.get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, wait) &&
           set_number(request_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, wait);
  }

  // Sends the GET and reads the reply's headers; false, with the error set, when no
  // reply came.
  bool request(const Address& address) {
    // On a later hop the old request must close before the connection it was made from is
    // replaced.
    request_.reset();
    connection_.reset(WinHttpConnect(session_.get(), address.host.c_str(), address.port, 0));
    if (connection_) {
      request_.reset(WinHttpOpenRequest(connection_.get(), L"GET", address.object.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        WINHTTP_FLAG_SECURE));
    }
    if (!request_) return fail(failure("the request cannot be made"));
    // The same limit serves for resolving, connecting, sending and receiving, each on its own; the
    // receive limit is replaced by wait_at_most_for_data once the request is sent.
    const int connect =
        static_cast<int>(millis(std::min<Clock::duration>(options_.connect_limit, remaining())));
    // Redirects are followed here, so that each hop is held to https and to the same
    // certificate checks. An extra authority makes WinHTTP let an unknown root pass;
    // the chain is then checked below, against the system's roots and the extra ones.
    if (!set_number(request_.get(), WINHTTP_OPTION_DISABLE_FEATURE,
                    WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES) ||
        (extra_ && !set_number(request_.get(), WINHTTP_OPTION_SECURITY_FLAGS,
                               SECURITY_FLAG_IGNORE_UNKNOWN_CA)) ||
        !WinHttpSetTimeouts(request_.get(), connect, connect, connect, connect) ||
        !set_number(request_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, reply_wait())) {
      return fail(failure("the request cannot be set up"));
    }
    if (!WinHttpSendRequest(request_.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
      return fail(failure("no connection"));
    }
    // The GET carries nothing secret, so checking the certificate once it has been
    // sent, before anything of the reply is read, is soon enough.
    if (extra_ && !server_trusted(address.host)) return fail("certificate refused");
    // The wait is worked out afresh, because connecting and checking the certificate have used up
    // part of the time.
    if (!wait_at_most_for_data() || !WinHttpReceiveResponse(request_.get(), nullptr)) {
      return fail(failure("no reply"));
    }
    DWORD size = sizeof status_;
    if (!WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status_, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
      return fail(failure("no reply"));
    }
    reply_.answered = true;
    return true;
  }

  bool fail(std::string error) {
    reply_.error = std::move(error);
    return false;
  }

  // Called after the request is sent, when the handshake has produced a certificate. The query
  // hands over a context that must be freed here. The system's roots are tried first, then the
  // extra ones, and either is enough; both checks include the host name.
  bool server_trusted(const std::wstring& host) {
    PCCERT_CONTEXT certificate = nullptr;
    DWORD size = sizeof certificate;
    if (!WinHttpQueryOption(request_.get(), WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate,
                            &size)) {
      return false;
    }
    const std::unique_ptr<const CERT_CONTEXT, CertificateFree> owned(certificate);
    return certificate_valid_for(nullptr, certificate, host) ||
           certificate_valid_for(extra_->engine.get(), certificate, host);
  }

  // Reads the body into the reply; true when all of it came in time. Each read takes
  // only what has arrived, so that a slow transfer is seen while it trickles.
  bool receive_body() {
    const auto announced = content_length(request_.get());
    if (announced && *announced > options_.max_bytes) return fail("the reply is too large");
    // Like a stall, a transfer slower than 1 KiB/s over the stall limit is given up.
    const auto least_per_window = 1024 * static_cast<std::size_t>(options_.stall_limit.count());
    // With the default stall limit of 30 s, a window must bring at least 1024 * 30 = 30720 bytes.
    // It is judged at the first read that ends 30 s or more after its start, and then a new one
    // begins. Complete silence is ended by the receive time-out instead.
    auto window_start = Clock::now();
    std::size_t window_bytes = 0;
    std::string buffer;
    for (;;) {
      // The time-outs bound one wait each; this check bounds their sum, since many short waits
      // could otherwise run past the deadline.
      if (remaining() <= Clock::duration::zero()) return fail("the transfer took too long");
      DWORD available = 0;
      if (!wait_at_most_for_data() || !WinHttpQueryDataAvailable(request_.get(), &available)) {
        return fail(failure("the transfer broke off"));
      }
      if (available == 0) break;
      // Checked before each read, as a reply may announce no length or send more than it
      // announced. A body of exactly max_bytes passes.
      if (reply_.body.size() + available > options_.max_bytes) {
        return fail("the reply is too large");
      }
      buffer.resize(available);
      DWORD got = 0;
      if (!WinHttpReadData(request_.get(), buffer.data(), available, &got)) {
        return fail(failure("the transfer broke off"));
      }
      reply_.body.append(buffer.data(), got);
      window_bytes += got;
      if (const auto now = Clock::now(); now - window_start >= options_.stall_limit) {
        if (window_bytes < least_per_window) return fail("the transfer stalled");
        window_start = now;
        window_bytes = 0;
      }
    }
    // Zero bytes available means the end of the body, but a connection closed early can look the
    // same, so the total is held against the announced length when there is one.
    if (announced && reply_.body.size() != *announced) return fail("the transfer broke off");
    return true;
  }

  const HttpsOptions& options_;
  const ExclusiveTrust* extra_;
  const Clock::time_point deadline_;
  HttpsReply reply_;
  DWORD status_ = 0;
  // Declared in the order of their making, so that they close in the reverse one.
  Internet session_;
  Internet connection_;
  Internet request_;
};

}  // namespace

HttpsReply https_get(const std::string& url, const HttpsOptions& options) {
  std::unique_ptr<ExclusiveTrust> extra;
  if (!options.extra_ca_file.empty()) {
    extra = trust_only(options.extra_ca_file);
    if (!extra) {
      HttpsReply refused;
      refused.error = "the extra certificate authority cannot be read";
      return refused;
    }
  }
  return Exchange(options, extra.get()).run(url);
}

}  // namespace tallyforge
