#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tallyforge {

// A fixed set of worker threads taking tasks from one queue in arrival order: calls
// overlap up to the number of workers and finish in any order, and a burst of calls
// waits in the queue instead of starting a thread each. The destructor lets the queued
// tasks run, then joins the workers.
class WorkerPool {
 public:
  // Starts the workers. When the system refuses some threads the pool makes do with
  // those it has; it throws std::system_error only when it gets none.
  explicit WorkerPool(std::size_t workers);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // Queues the task; never starts a thread.
  void submit(std::function<void()> task);
  // Hands the task to a worker that is free, taking it from `task`; leaves `task` as it
  // was and returns false when every worker is busy or has a task waiting for it.
  bool try_submit(std::function<void()>& task);
  [[nodiscard]] std::size_t size() const { return workers_.size(); }

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // last: started once everything above exists
};

}  // namespace tallyforge
