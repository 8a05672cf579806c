#pragma once

// Work handed to the UI thread from other threads. The web view and the window may be
// touched on the UI thread only; answers to the page and window changes come from the
// bridge's workers.

#include <windows.h>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace tallyforge::webview2 {

class UiQueue {
 public:
  // The message that tells the window procedure to call run_queued.
  static constexpr UINT kRunQueued = WM_APP + 1;

  // From here on, jobs go to window, whose thread must be the calling one.
  void attach(HWND window);
  // Runs job on the UI thread soon. Dropped unrun once the queue is closed.
  void post(std::function<void()> job);
  // Runs the queued jobs; on the UI thread, when kRunQueued arrives.
  void run_queued();
  // Refuses jobs from now on and drops the waiting ones: the window is gone.
  void close();

  // Runs fn on the UI thread and waits for its answer; at once when called there. A job
  // dropped by close makes the wait end in std::future_error.
  template <typename Fn>
  auto call(Fn fn) -> decltype(fn()) {
    if (on_ui_thread()) return fn();
    auto task = std::make_shared<std::packaged_task<decltype(fn())()>>(std::move(fn));
    auto answer = task->get_future();
    post([task] { (*task)(); });
    return answer.get();
  }

 private:
  bool on_ui_thread();

  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  HWND window_ = nullptr;
  DWORD ui_thread_ = 0;
  bool closed_ = false;
};

}  // namespace tallyforge::webview2
