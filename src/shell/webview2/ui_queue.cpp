/*
 * Jobs wait in one deque under mutex_, and a posted kRunQueued message makes the UI thread take
 * and run them.
 */
#include "shell/webview2/ui_queue.hpp"

namespace tallyforge::webview2 {

void UiQueue::attach(HWND window) {
  const std::lock_guard lock(mutex_);
  window_ = window;
  ui_thread_ = GetCurrentThreadId();
}

void UiQueue::post(std::function<void()> job) {
  const std::lock_guard lock(mutex_);
  if (closed_) return;
  jobs_.push_back(std::move(job));
  PostMessageW(window_, kRunQueued, 0, 0);
}

void UiQueue::run_queued() {
  std::deque<std::function<void()>> ready;
  {
    const std::lock_guard lock(mutex_);
    ready.swap(jobs_);
  }
  // Runs with the lock released, so a job may itself post or call without deadlock.
  for (auto& job : ready) job();
}

void UiQueue::close() {
  // Declared before the lock and so destroyed after it: the jobs' captures die with the mutex
  // free.
  std::deque<std::function<void()>> dropped;
  const std::lock_guard lock(mutex_);
  closed_ = true;
  dropped.swap(jobs_);
}

bool UiQueue::on_ui_thread() {
  const std::lock_guard lock(mutex_);
  return ui_thread_ == GetCurrentThreadId();
}

}  // namespace tallyforge::webview2
