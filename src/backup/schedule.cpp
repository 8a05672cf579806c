#include "backup/schedule.hpp"

namespace tallyforge::backup {
namespace {

// What closing waits beyond its limit for a snapshot that is past its last step and
// being synced or copied to a slow disk.
constexpr std::chrono::milliseconds kClosingGrace = std::chrono::seconds(1);

}  // namespace

BackupSchedule::BackupSchedule(Store& store, BackupPlan plan, ScheduleTimes times)
    : store_(store), plan_(std::move(plan)), times_(times) {}

BackupSchedule::~BackupSchedule() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    set_deadline(Clock::now());
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackupSchedule::start() {
  thread_ = std::thread([this] { run(); });
}

void BackupSchedule::run() {
  auto next = Clock::now() + times_.first;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_until(lock, next, [&] { return closing_ || stopping_; });
    if (stopping_) return;
    const bool last = closing_;
    set_deadline(last ? closing_deadline_ : Clock::now() + times_.budget);
    lock.unlock();
    const bool written = back_up(store_, plan_, [this] { return keep_going(); });
    lock.lock();
    if (last) {
      last_written_ = written;
      wake_.notify_all();
      return;
    }
    next = Clock::now() + (written ? times_.period : times_.retry);
  }
}

bool BackupSchedule::finish(std::chrono::milliseconds limit) {
  if (!thread_.joinable()) return false;
  std::unique_lock lock(mutex_);
  closing_ = true;
  closing_deadline_ = Clock::now() + limit;
  // A snapshot in progress now has until the same moment.
  if (deadline_.load() > closing_deadline_.time_since_epoch().count()) {
    set_deadline(closing_deadline_);
  }
  wake_.notify_all();
  wake_.wait_until(lock, closing_deadline_ + kClosingGrace,
                   [&] { return last_written_.has_value(); });
  return last_written_.value_or(false);
}

}  // namespace tallyforge::backup
