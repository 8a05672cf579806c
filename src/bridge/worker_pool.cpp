/*
 * Runs queued tasks on threads that all loop in work. One mutex guards the queue, the running
 * count and the stop flag, while tasks themselves run outside it.
 */
#include "bridge/worker_pool.hpp"

#include <system_error>

namespace tallyforge {

WorkerPool::WorkerPool(std::size_t workers) {
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      if (workers_.empty()) throw;
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

bool WorkerPool::try_submit(std::function<void()>& task) {
  {
    std::lock_guard lock(mutex_);
    // Queued tasks count as well, since each will take a worker: with 4 workers, 3 running and 1
    // waiting, a further task is refused.
    if (running_ + tasks_.size() >= workers_.size()) return false;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, nothing left to run
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    ++running_;
    lock.unlock();
    // A task must catch its own exceptions; one that escaped a thread's function would end the
    // program.
    task();
    lock.lock();
    --running_;
  }
}

}  // namespace tallyforge
