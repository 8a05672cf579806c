#include <windows.h>
// winspool.h builds on windows.h.
#include <winspool.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "printing/print_queue.hpp"
#include "printing/queue_state.hpp"
#include "printing/windows_text.hpp"

namespace tallyforge::printing {
namespace {

// DRIVER_INFO_8's mark of a version 4 driver, which takes XPS only: raw bytes must pass
// through it as "XPS_PASS". MinGW's headers do not name it.
constexpr DWORD kPrinterDriverXps = 0x00000002;

struct ClosePrinterHandle {
  void operator()(HANDLE printer) const { ClosePrinter(printer); }
};
using PrinterHandle = std::unique_ptr<void, ClosePrinterHandle>;

// A spooler document, and a page in it, ended when they go.
class Document {
 public:
  Document(HANDLE printer, const wchar_t* datatype) : printer_(printer) {
    DOC_INFO_1W info{};
    info.pDocName = const_cast<wchar_t*>(L"tallyforge");
    info.pDatatype = const_cast<wchar_t*>(datatype);
    job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&info));
    started_ = job_ != 0;
    if (!started_) error_ = GetLastError();
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document() {
    if (started_) EndDocPrinter(printer_);
  }
  [[nodiscard]] bool started() const { return started_; }
  // Why it did not start.
  [[nodiscard]] DWORD error() const { return error_; }
  // The spooler's job.
  [[nodiscard]] DWORD job() const { return job_; }
  bool end() { return std::exchange(started_, false) && EndDocPrinter(printer_) != 0; }

 private:
  HANDLE printer_;
  DWORD job_ = 0;
  bool started_ = false;
  DWORD error_ = 0;
};

class Page {
 public:
  explicit Page(HANDLE printer) : printer_(printer), started_(StartPagePrinter(printer) != 0) {}
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  ~Page() {
    if (started_) EndPagePrinter(printer_);
  }
  [[nodiscard]] bool started() const { return started_; }
  bool end() { return std::exchange(started_, false) && EndPagePrinter(printer_) != 0; }

 private:
  HANDLE printer_;
  bool started_;
};

bool takes_xps_only(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 8, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> info(needed);
  if (!GetPrinterDriverW(printer, nullptr, 8, info.data(), needed, &needed)) return false;
  return (reinterpret_cast<const DRIVER_INFO_8W*>(info.data())->dwPrinterDriverAttributes &
          kPrinterDriverXps) != 0;
}

// A paused printer, or one set to be used offline, keeps its jobs in the spooler.
QueueState queue_state(HANDLE printer) {
  QueueState state;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return state;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return state;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if ((info->Status & PRINTER_STATUS_PAUSED) != 0) state.reasons.emplace_back("paused");
  if ((info->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) != 0) {
    state.reasons.emplace_back("used offline");
  }
  state.stopped = !state.reasons.empty();
  if ((info->Status & PRINTER_STATUS_PAPER_OUT) != 0) state.reasons.emplace_back("out of paper");
  if ((info->Status & PRINTER_STATUS_ERROR) != 0) state.reasons.emplace_back("in error");
  return state;
}

[[noreturn]] void refused(const std::string& name, DWORD error) {
  const std::string reason = system_message(error);
  throw PrintError("printer_refused", "the printer \"" + name + "\" refused the receipt: " + reason,
                   {{"reason", reason}, {"printer", name}});
}

void spool(const std::string& name, const std::string& bytes) {
  std::wstring wide_name = platform::to_wide(name);
  HANDLE opened = nullptr;
  if (!OpenPrinterW(wide_name.data(), &opened, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_PRINTER_NAME) {
      throw PrintError("printer_not_found",
                       "there is no printer \"" + name + "\" among the system's printers",
                       {{"printer", name}});
    }
    if (error == RPC_S_SERVER_UNAVAILABLE) {
      throw PrintError("printer_service_down",
                       "the print service (the spooler) is not running: the receipt printer \"" +
                           name + "\" cannot be reached",
                       {{"printer", name}});
    }
    const std::string reason = system_message(error);
    throw PrintError("printer_cannot_open",
                     "the receipt printer \"" + name + "\" cannot be opened: " + reason,
                     {{"reason", reason}, {"printer", name}});
  }
  const PrinterHandle printer(opened);
  if (const auto fault = queue_fault(name, queue_state(opened))) throw PrintError(*fault);
  auto document = std::make_unique<Document>(opened, takes_xps_only(opened) ? L"XPS_PASS" : L"RAW");
  // A driver whose kind could not be read says so when RAW is refused.
  if (!document->started() && document->error() == ERROR_INVALID_DATATYPE) {
    document = std::make_unique<Document>(opened, L"XPS_PASS");
  }
  if (!document->started()) refused(name, document->error());
  Page page(opened);
  if (!page.started()) refused(name, GetLastError());
  for (std::size_t at = 0; at < bytes.size();) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1U << 16));
    DWORD written = 0;
    if (!WritePrinter(opened, const_cast<char*>(bytes.data() + at), chunk, &written) ||
        written == 0) {
      const DWORD error = GetLastError();
      // Nothing of a half receipt is printed.
      AbortPrinter(opened);
      refused(name, error);
    }
    at += written;
  }
  if (!page.end() || !document->end()) refused(name, GetLastError());
  // Paused meanwhile: the job waits in the spooler, and is taken back so that printing it
  // again does not print it twice. A job already gone from the spooler has printed.
  if (const auto fault = queue_fault(name, queue_state(opened))) {
    if (SetJobW(opened, document->job(), 0, nullptr, JOB_CONTROL_DELETE)) throw PrintError(*fault);
  }
}

}  // namespace

void write_to_queue(const std::string& name, std::string_view bytes, const Deadline& deadline) {
  // The spooler's calls take no time limit, and one that waits on a printer that is not
  // spooled (printing straight to the port) can wait for ever: the job runs on a thread
  // of its own, left behind when the time is up.
  struct Outcome {
    std::mutex mutex;
    std::condition_variable settled;
    bool done = false;
    std::optional<Refusal> error;
  };
  const auto outcome = std::make_shared<Outcome>();
  std::thread([outcome, name, data = std::string(bytes)] {
    std::optional<Refusal> error;
    try {
      spool(name, data);
    } catch (const PrintError& e) {
      error = e.refusal();
    } catch (const std::exception& e) {
      error = Refusal{"", e.what(), {}};
    }
    const std::lock_guard lock(outcome->mutex);
    outcome->error = std::move(error);
    outcome->done = true;
    outcome->settled.notify_one();
  }).detach();
  std::unique_lock lock(outcome->mutex);
  if (!outcome->settled.wait_until(lock, deadline.at(), [&] { return outcome->done; })) {
    deadline.expire();
  }
  if (outcome->error) throw PrintError(*outcome->error);
}

// The local printers and the connections to shared ones, from what the spooler knows
// without asking any server: quick however many printers the network has.
std::vector<std::string> system_printers(const Deadline&) {
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  std::vector<BYTE> buffer;
  DWORD needed = 0;
  DWORD count = 0;
  while (!EnumPrintersW(flags, nullptr, 4, buffer.data(), static_cast<DWORD>(buffer.size()),
                        &needed, &count)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    buffer.resize(needed);
  }
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  std::vector<std::string> names;
  for (DWORD i = 0; i < count; ++i) names.push_back(platform::to_utf8(printers[i].pPrinterName));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tallyforge::printing
