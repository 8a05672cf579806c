#pragma once

namespace tallyforge {

// What the program may ask of its window. The desktop shell hands one to the start-up
// hook; its methods may be called from any thread and do their work on the UI thread.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual bool is_fullscreen() = 0;
  virtual void enter_fullscreen() = 0;
  virtual void leave_fullscreen() = 0;
};

}  // namespace tallyforge
