#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}
// libcups' ipp_t.
struct _ipp_s;

namespace tallyforge::testing {

// A print service on 127.0.0.1 that speaks as much IPP as libcups uses for a raw job and
// for the list of printers: it knows the printers it is given, keeps every document it
// is sent, and answers "not found" for any other printer. CUPS_SERVER=address() points
// libcups at it. A printer named `stalled` takes its documents and never answers, as a
// scheduler that hangs.
class IppServer {
 public:
  struct Document {
    std::string printer;
    std::string format;
    std::string bytes;
  };

  explicit IppServer(std::vector<std::string> printers, std::string stalled = "");
  ~IppServer();
  IppServer(const IppServer&) = delete;
  IppServer& operator=(const IppServer&) = delete;

  // printer-state (IPP's 3 idle, 4 processing, 5 stopped) and its reasons.
  struct State {
    int state = 3;
    std::vector<std::string> reasons{"none"};
    std::string message;
    bool accepting = true;
    // When not empty, a job made there is refused (client-error-not-possible) with this
    // status-message.
    std::string refusal;
  };

  [[nodiscard]] std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  [[nodiscard]] std::vector<Document> documents();
  void set_state(const std::string& printer, State state);
  // The printer takes on this state once it has its next document: a printer that runs out
  // of paper or jams on the job, which it holds then, or after it (`printed`).
  void set_state_after_next_document(const std::string& printer, State state, bool printed = false);
  // The printers whose jobs were cancelled, one entry a job.
  [[nodiscard]] std::vector<std::string> cancelled();

 private:
  std::string answer(const std::string& body);
  void add_printer(_ipp_s* response, const std::string& name);

  std::vector<std::string> printers_;
  std::string stalled_;
  std::map<std::string, State> states_;
  struct Change {
    State state;
    bool printed;
  };
  std::map<std::string, Change> states_after_document_;
  // Whether the printer holds its last job.
  std::map<std::string, bool> holding_;
  std::vector<std::string> cancelled_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::vector<Document> documents_;
  std::thread listener_;
};

}  // namespace tallyforge::testing
