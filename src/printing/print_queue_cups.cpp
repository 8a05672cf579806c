#include <cups/cups.h>

#include <algorithm>
#include <array>
#include <memory>

#include "printing/print_queue.hpp"
#include "printing/queue_state.hpp"

namespace tallyforge::printing {
namespace {

struct CloseHttp {
  void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, CloseHttp>;

struct FreeDests {
  int count;
  void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};

struct FreeDestInfo {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

struct FreeIpp {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

// Asked by libcups each time a wait on the scheduler has lasted a quarter of a second:
// 1 waits on, 0 gives up.
int before_deadline(http_t*, void* deadline) {
  return static_cast<const Deadline*>(deadline)->milliseconds_left() > 0 ? 1 : 0;
}

// A connection to the CUPS scheduler: its local socket, or the server that CUPS_SERVER
// or client.conf names. None when nothing answers by the deadline.
Connection connect(const Deadline& deadline) {
  const int wait = std::max(deadline.milliseconds_left(), 1);
  Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                               wait, nullptr));
  if (http) httpSetTimeout(http.get(), 0.25, before_deadline, const_cast<Deadline*>(&deadline));
  return http;
}

[[noreturn]] void no_service(const std::string& name) {
  throw PrintError("printer_service_down",
                   "the print service (CUPS) is not running: the receipt printer \"" + name +
                       "\" cannot be reached",
                   {{"printer", name}});
}

[[noreturn]] void not_found(const std::string& name) {
  throw PrintError("printer_not_found",
                   "there is no printer \"" + name + "\" among the system's printers",
                   {{"printer", name}});
}

// The reason of the last call to libcups on this thread that failed.
[[noreturn]] void refused(const std::string& name, const Deadline& deadline) {
  if (deadline.milliseconds_left() == 0) deadline.expire();
  switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_FOUND:
      not_found(name);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      no_service(name);
    default: {
      // The service's own words.
      const std::string reason = cupsLastErrorString();
      throw PrintError("printer_refused",
                       "the printer \"" + name + "\" refused the receipt: " + reason,
                       {{"reason", reason}, {"printer", name}});
    }
  }
}

// What the scheduler says of the queue now (IPP Get-Printer-Attributes).
QueueState queue_state(http_t* http, const cups_dest_t& dest, const std::string& name,
                       const Deadline& deadline) {
  QueueState state;
  const char* uri = cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
  if (uri == nullptr) return state;
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static constexpr std::array<const char*, 4> kWanted{"printer-state", "printer-state-reasons",
                                                      "printer-state-message",
                                                      "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(kWanted.size()), nullptr, kWanted.data());
  // cupsDoRequest frees the request.
  const std::unique_ptr<ipp_t, FreeIpp> response(cupsDoRequest(http, request, "/"));
  if (!response || cupsLastError() >= IPP_STATUS_REDIRECTION_OTHER_SITE) refused(name, deadline);
  ipp_t* attributes = response.get();
  if (ipp_attribute_t* found = ippFindAttribute(attributes, "printer-state", IPP_TAG_ENUM)) {
    state.stopped = ippGetInteger(found, 0) == IPP_PSTATE_STOPPED;
  }
  if (ipp_attribute_t* found =
          ippFindAttribute(attributes, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
    state.accepting = ippGetBoolean(found, 0) != 0;
  }
  if (ipp_attribute_t* found =
          ippFindAttribute(attributes, "printer-state-reasons", IPP_TAG_ZERO)) {
    for (int i = 0; i < ippGetCount(found); ++i) {
      if (const char* reason = ippGetString(found, i, nullptr)) state.reasons.emplace_back(reason);
    }
  }
  if (ipp_attribute_t* found =
          ippFindAttribute(attributes, "printer-state-message", IPP_TAG_ZERO)) {
    if (const char* message = ippGetString(found, 0, nullptr)) state.message = message;
  }
  return state;
}

}  // namespace

void write_to_queue(const std::string& name, std::string_view bytes, const Deadline& deadline) {
  const Connection http = connect(deadline);
  if (!http) {
    if (deadline.milliseconds_left() == 0) deadline.expire();
    no_service(name);
  }
  const std::unique_ptr<cups_dest_t, FreeDests> dest(
      cupsGetNamedDest(http.get(), name.c_str(), nullptr), FreeDests{1});
  if (!dest) {
    if (deadline.milliseconds_left() == 0) deadline.expire();
    not_found(name);
  }
  // A stopped queue would take the job and hold it.
  if (const auto fault = queue_fault(name, queue_state(http.get(), *dest, name, deadline))) {
    throw PrintError(*fault);
  }
  const std::unique_ptr<cups_dinfo_t, FreeDestInfo> info(cupsCopyDestInfo(http.get(), dest.get()));
  if (!info) refused(name, deadline);
  // A job whose document never comes is aborted by the scheduler after a while.
  int job = 0;
  if (cupsCreateDestJob(http.get(), dest.get(), info.get(), &job, "tallyforge", 0, nullptr) >=
      IPP_STATUS_REDIRECTION_OTHER_SITE) {
    refused(name, deadline);
  }
  if (cupsStartDestDocument(http.get(), dest.get(), info.get(), job, "receipt", CUPS_FORMAT_RAW, 0,
                            nullptr, 1) != HTTP_STATUS_CONTINUE) {
    refused(name, deadline);
  }
  constexpr std::size_t kChunk = 1U << 16;
  for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
    const std::string_view chunk = bytes.substr(at, kChunk);
    if (cupsWriteRequestData(http.get(), chunk.data(), chunk.size()) != HTTP_STATUS_CONTINUE) {
      refused(name, deadline);
    }
  }
  // A wait given up at the deadline fails the connection but can leave the last status
  // as it was.
  if (cupsFinishDestDocument(http.get(), dest.get(), info.get()) >=
          IPP_STATUS_REDIRECTION_OTHER_SITE ||
      httpError(http.get()) != 0) {
    refused(name, deadline);
  }
  // A queue that stopped meanwhile (the job made it stop: out of paper, a jam) holds the
  // job: it is taken back, so that printing it again does not print it twice once the
  // queue goes on. A job too far along to be taken back has printed.
  if (const auto fault = queue_fault(name, queue_state(http.get(), *dest, name, deadline))) {
    if (cupsCancelDestJob(http.get(), dest.get(), job) != IPP_STATUS_ERROR_NOT_POSSIBLE) {
      throw PrintError(*fault);
    }
  }
}

std::vector<std::string> system_printers(const Deadline& deadline) {
  const Connection http = connect(deadline);
  if (!http) return {};
  cups_dest_t* raw = nullptr;
  const int count = cupsGetDests2(http.get(), &raw);
  const std::unique_ptr<cups_dest_t, FreeDests> dests(raw, FreeDests{count});
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  // A printer's instances (the same queue with other options) share its name.
  for (int i = 0; i < count; ++i) names.emplace_back(dests.get()[i].name);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace tallyforge::printing
