#include "support/ipp_server.hpp"

#include <cups/cups.h>
#include <httplib.h>

#include <algorithm>
#include <stdexcept>

namespace tallyforge::testing {
namespace {

struct FreeIpp {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, FreeIpp>;

struct Reader {
  const std::string& text;
  std::size_t at = 0;
};

ssize_t read_from(void* context, ipp_uchar_t* buffer, size_t bytes) {
  auto& in = *static_cast<Reader*>(context);
  const std::size_t n = std::min(bytes, in.text.size() - in.at);
  std::copy_n(in.text.data() + in.at, n, buffer);
  in.at += n;
  return static_cast<ssize_t>(n);
}

ssize_t append_to(void* context, ipp_uchar_t* buffer, size_t bytes) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(buffer), bytes);
  return static_cast<ssize_t>(bytes);
}

std::string text_of(ipp_t* message, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attribute = ippFindAttribute(message, name, tag);
  return attribute != nullptr ? ippGetString(attribute, 0, nullptr) : "";
}

}  // namespace

IppServer::IppServer(std::vector<std::string> printers, std::string stalled)
    : printers_(std::move(printers)),
      stalled_(std::move(stalled)),
      server_(std::make_unique<httplib::Server>()) {
  server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
    response.set_content(answer(request.body), "application/ipp");
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ < 0) throw std::runtime_error("cannot listen on 127.0.0.1");
  listener_ = std::thread([this] { server_->listen_after_bind(); });
  for (int waited = 0; !server_->is_running() && waited < 5000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

IppServer::~IppServer() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopping_.notify_all();
  server_->stop();
  listener_.join();
}

void IppServer::add_printer(ipp_t* response, const std::string& name) const {
  ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, name.c_str());
  ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
               ("ipp://" + address() + "/printers/" + name).c_str());
  ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", CUPS_PRINTER_LOCAL);
}

std::vector<IppServer::Document> IppServer::documents() {
  const std::lock_guard lock(mutex_);
  return documents_;
}

// The body is the request's attributes, then, for Send-Document, the document itself.
std::string IppServer::answer(const std::string& body) {
  Reader in{body};
  const Ipp request(ippNew());
  ippReadIO(&in, read_from, 1, nullptr, request.get());
  const Ipp response(ippNewResponse(request.get()));
  // ipp://host/printers/NAME
  const std::string uri = text_of(request.get(), "printer-uri", IPP_TAG_URI);
  const std::string printer = uri.substr(uri.rfind('/') + 1);
  const bool known = std::find(printers_.begin(), printers_.end(), printer) != printers_.end();
  ipp_status_t status = IPP_STATUS_OK;
  switch (ippGetOperation(request.get())) {
    case IPP_OP_CREATE_JOB:
      if (known) {
        ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 1);
      } else {
        status = IPP_STATUS_ERROR_NOT_FOUND;
      }
      break;
    case IPP_OP_SEND_DOCUMENT: {
      std::unique_lock lock(mutex_);
      documents_.push_back({printer, text_of(request.get(), "document-format", IPP_TAG_MIMETYPE),
                            body.substr(in.at)});
      if (printer == stalled_) stopping_.wait(lock, [this] { return stopped_; });
      break;
    }
    // libcups asks for the printer before it makes a job there.
    case IPP_OP_GET_PRINTER_ATTRIBUTES:
      if (known) {
        add_printer(response.get(), printer);
      } else {
        status = IPP_STATUS_ERROR_NOT_FOUND;
      }
      break;
    case IPP_OP_CUPS_GET_PRINTERS:
      for (const auto& name : printers_) {
        if (name != printers_.front()) ippAddSeparator(response.get());
        add_printer(response.get(), name);
      }
      break;
    default:
      status = IPP_STATUS_ERROR_NOT_FOUND;
  }
  ippSetStatusCode(response.get(), status);
  std::string out;
  ippWriteIO(&out, append_to, 1, nullptr, response.get());
  return out;
}

}  // namespace tallyforge::testing
