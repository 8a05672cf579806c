/*
 * Answers the IPP requests that libcups posts over HTTP. A listener thread hands the body of each
 * POST to answer(), which parses it, acts on the per-printer maps and returns the reply as bytes.
 * Tests steer the printers and read back what arrived through methods that share mutex_ with
 * answer(). Shutting down has an order: a stalled request is released first, then the server is
 * stopped and its thread joined.
 */
#include "support/ipp_server.hpp"

#include <cups/cups.h>
#include <httplib.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tallyforge::testing {
namespace {

struct FreeIpp {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, FreeIpp>;

// Refers to the body without copying it, so the body must outlive the reader. Once the attributes
// are parsed, `at` is where the document starts.
struct Reader {
  const std::string& text;
  std::size_t at = 0;
};

// With 10 bytes of text and `at` at 8, a request for 4 copies 2, and the next one returns 0 for
// the end. `at` never passes the size, so the subtraction cannot wrap.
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
  // One handler serves every path, because the printer is named inside the IPP body.
  server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
    response.set_content(answer(request.body), "application/ipp");
  });
  // Bound before the thread starts, so address() is right as soon as the constructor returns, and
  // a failure throws with no thread to join.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ < 0) throw std::runtime_error("cannot listen on 127.0.0.1");
  listener_ = std::thread([this] { server_->listen_after_bind(); });
  for (int waited = 0; !server_->is_running() && waited < 5000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

IppServer::~IppServer() {
  {
    // Set under the mutex, so a stalled handler cannot miss the wake-up between testing stopped_
    // and going to sleep.
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopping_.notify_all();
  server_->stop();
  listener_.join();
}

// Called with mutex_ held.
void IppServer::add_printer(ipp_t* response, const std::string& name) {
  ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, name.c_str());
  ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
               ("ipp://" + address() + "/printers/" + name).c_str());
  ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", CUPS_PRINTER_LOCAL);
  // A printer whose state was never set gets the defaults here: idle, reason "none", accepting
  // jobs.
  const State& state = states_[name];
  ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", state.state);
  std::vector<const char*> reasons;
  for (const auto& reason : state.reasons) reasons.push_back(reason.c_str());
  ippAddStrings(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons",
                static_cast<int>(reasons.size()), nullptr, reasons.data());
  if (!state.message.empty()) {
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr,
                 state.message.c_str());
  }
  ippAddBoolean(response, IPP_TAG_PRINTER, "printer-is-accepting-jobs", state.accepting ? 1 : 0);
}

std::vector<IppServer::Document> IppServer::documents() {
  const std::lock_guard lock(mutex_);
  return documents_;
}

// Replaces the whole state, refusal included, but not holding_: a job already held can still be
// cancelled after the printer returns to idle.
void IppServer::set_state(const std::string& printer, State state) {
  const std::lock_guard lock(mutex_);
  states_[printer] = std::move(state);
}

// One change waits per printer; a second call before the document arrives replaces the first.
void IppServer::set_state_after_next_document(const std::string& printer, State state,
                                              bool printed) {
  const std::lock_guard lock(mutex_);
  states_after_document_[printer] = {std::move(state), printed};
}

std::vector<std::string> IppServer::cancelled() {
  const std::lock_guard lock(mutex_);
  return cancelled_;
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
  std::unique_lock lock(mutex_);
  switch (ippGetOperation(request.get())) {
    case IPP_OP_CREATE_JOB:
      if (!known) {
        status = IPP_STATUS_ERROR_NOT_FOUND;
      } else if (const std::string& refusal = states_[printer].refusal; !refusal.empty()) {
        status = IPP_STATUS_ERROR_NOT_POSSIBLE;
        ippAddString(response.get(), IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr,
                     refusal.c_str());
      } else {
        // Every job gets the number 1, since later requests are matched by printer and not by job.
        ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 1);
      }
      break;
    case IPP_OP_SEND_DOCUMENT: {
      documents_.push_back({printer, text_of(request.get(), "document-format", IPP_TAG_MIMETYPE),
                            body.substr(in.at)});
      // A printer already stopped holds the job. A waiting change then overrides that: stopped
      // with `printed` false holds it, stopped with `printed` true does not. The change is erased,
      // so it serves one document.
      holding_[printer] = states_[printer].state == IPP_PSTATE_STOPPED;
      if (const auto next = states_after_document_.find(printer);
          next != states_after_document_.end()) {
        states_[printer] = next->second.state;
        holding_[printer] = !next->second.printed;
        states_after_document_.erase(next);
      }
      // Waiting releases mutex_, so the other printers and the test's own calls go on meanwhile.
      // The document is already recorded by now.
      if (printer == stalled_) stopping_.wait(lock, [this] { return stopped_; });
      break;
    }
    case IPP_OP_CANCEL_JOB:
      // Reads and clears the hold in one step, so a second cancel of the same job is refused.
      if (std::exchange(holding_[printer], false)) {
        cancelled_.push_back(printer);
      } else {
        status = IPP_STATUS_ERROR_NOT_POSSIBLE;
      }
      break;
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
        // Separators go between printers: three printers take two.
        if (name != printers_.front()) ippAddSeparator(response.get());
        add_printer(response.get(), name);
      }
      break;
    default:
      status = IPP_STATUS_ERROR_NOT_FOUND;
  }
  lock.unlock();
  ippSetStatusCode(response.get(), status);
  std::string out;
  ippWriteIO(&out, append_to, 1, nullptr, response.get());
  return out;
}

}  // namespace tallyforge::testing
