#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "shell/window_control.hpp"
#include "store/store.hpp"

namespace tallyforge {

// The one backend object whose operations the page calls. It holds the window's
// context and the store handle, nothing else: what must happen together happens in
// one store transaction.
class App {
 public:
  explicit App(std::unique_ptr<Store> db) : db_(std::move(db)) {}

  // Start-up hook of the desktop shell: keeps the window context.
  void startup(WindowControl* ctx) { ctx_.store(ctx); }

  // Program and window (window_operations.cpp).
  std::string GetVersion();
  void ToggleFullscreen();
  bool IsFullscreen();

  Store& store() { return *db_; }

 private:
  std::atomic<WindowControl*> ctx_{nullptr};
  std::unique_ptr<Store> db_;
};

}  // namespace tallyforge
