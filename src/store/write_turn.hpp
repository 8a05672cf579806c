#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tallyforge {

// First come, first served among this process's writers. SQLite's busy handler polls
// with growing sleeps, so under a steady stream of writes one writer can keep losing
// the lock until its busy time-out runs out and its sale fails with "database is
// locked". Writers of this process queue here instead; the busy time-out is left for
// other processes sharing the file.
class WriterQueue {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    const std::uint64_t ticket = next_++;
    turn_.wait(guard, [&] { return serving_ == ticket; });
  }
  void unlock() {
    {
      std::lock_guard guard(mutex_);
      ++serving_;
    }
    turn_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ = 0;
  std::uint64_t serving_ = 0;
};

// Holds this process's write turn for as long as it lives; no-op without a queue.
class WriteTurn {
 public:
  explicit WriteTurn(WriterQueue* queue) : queue_(queue) {
    if (queue_ != nullptr) queue_->lock();
  }
  WriteTurn(const WriteTurn&) = delete;
  WriteTurn& operator=(const WriteTurn&) = delete;
  ~WriteTurn() { release(); }

  void release() {
    if (queue_ != nullptr) queue_->unlock();
    queue_ = nullptr;
  }

 private:
  WriterQueue* queue_;
};

}  // namespace tallyforge
