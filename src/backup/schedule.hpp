#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "backup/backups.hpp"

namespace tallyforge::backup {

struct ScheduleTimes {
  // From the start until the first snapshot: the window and its page come first.
  std::chrono::milliseconds first = std::chrono::seconds(20);
  std::chrono::milliseconds period = std::chrono::hours(3);
  // After a snapshot that could not be written.
  std::chrono::milliseconds retry = std::chrono::minutes(10);
  // The longest a snapshot may take: a copy held up past it, by a disk far too slow or by
  // another process whose writes make it start again, is given up.
  std::chrono::milliseconds budget = std::chrono::minutes(2);
};

// The longest that closing the window waits for the closing snapshot.
inline constexpr std::chrono::milliseconds kClosingLimit = std::chrono::seconds(4);

// Snapshots in the background: once soon after start, then periodically, and a last
// one when the program closes. One thread takes them all, one after the other.
class BackupSchedule {
 public:
  // The store must outlive the schedule.
  BackupSchedule(Store& store, BackupPlan plan, ScheduleTimes times = {});
  BackupSchedule(const BackupSchedule&) = delete;
  BackupSchedule& operator=(const BackupSchedule&) = delete;
  // Stops; a snapshot in progress is cut short and discarded.
  ~BackupSchedule();

  void start();

  // The closing snapshot: lets a snapshot in progress finish, then takes a last one,
  // both within `limit`; whatever is unfinished by then is cut short and discarded.
  // Waits a moment longer only for a file system that is slow to let go. True when the
  // last snapshot was written. Does nothing before start().
  bool finish(std::chrono::milliseconds limit);

 private:
  using Clock = std::chrono::steady_clock;

  void run();
  [[nodiscard]] bool keep_going() const {
    return Clock::now().time_since_epoch().count() < deadline_.load();
  }
  void set_deadline(Clock::time_point when) { deadline_.store(when.time_since_epoch().count()); }

  Store& store_;
  BackupPlan plan_;
  ScheduleTimes times_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool closing_ = false;
  bool stopping_ = false;
  Clock::time_point closing_deadline_;
  std::optional<bool> last_written_;
  // When the snapshot in progress must give up.
  std::atomic<Clock::rep> deadline_{0};
  std::thread thread_;
};

}  // namespace tallyforge::backup
