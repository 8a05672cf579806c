// The real program in a real window: it must load the page from its embedded files,
// the page must cross the bridge (GetVersion prints its line), a scanner's keys typed
// into the window must ring up a sale that the store keeps, and closing the window must
// end the process with status 0. Runs under Xvfb.

#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) clash with gtest's names.
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/new_app.hpp"
#include "settings/settings.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge {
namespace {

using namespace std::chrono_literals;

Window find_window(Display* display, Window root, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, root, &name) != 0 && name != nullptr) {
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    if (match) return root;
  }
  Window parent = 0, unused = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, root, &unused, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count && found == 0; ++i)
      found = find_window(display, children[i], title);
    if (children != nullptr) XFree(children);
  }
  return found;
}

// What a window manager sends when the user clicks the close button.
void ask_to_close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

// Keys through the X server's own input path, as a keyboard-wedge scanner sends them.
int xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()); }

TEST(Window, LoadsThePageCrossesTheBridgeSellsAScanAndClosesWithStatusZero) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  testing::TempDir dir;
  auto env = testing::isolated_env(dir.path());
  env["GDK_BACKEND"] = "x11";
  testing::Process program({TALLYFORGE_EXE}, env, dir.path(), dir.path());
  ASSERT_TRUE(program.wait_for_output("Version: v1.5\n", 90s)) << program.out() << program.err();

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Window window = 0;
  for (int i = 0; i < 100 && window == 0; ++i) {
    window = find_window(display, DefaultRootWindow(display), "tallyforge");
    if (window == 0) std::this_thread::sleep_for(100ms);
  }
  ASSERT_NE(window, 0U);

  // A shipped product's code at 10 ms a key, then Enter, then Space finishes the sale. The
  // catalogue loads right after the version, so the page gets a moment first.
  std::this_thread::sleep_for(3s);
  ASSERT_EQ(xdotool("windowfocus --sync " + std::to_string(window)), 0);
  // One xdotool run for the digits and Return, so that no process start falls between
  // the last digit and Enter (xdotool's type would send the newline as Linefeed).
  ASSERT_EQ(xdotool("key --delay 10 6 1 3 5 1 6 9 2 5 5 5 2 8 Return"), 0);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(xdotool("key space"), 0);
  std::this_thread::sleep_for(3s);

  ask_to_close(display, window);
  XCloseDisplay(display);
  EXPECT_EQ(program.wait(30s), 0) << program.err();

  // The page's stored preferences live beside the store.
  bool local_storage = false;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(dir / "data/tallyforge/webview")) {
    local_storage = local_storage || entry.path().filename() == "LocalStorage";
  }
  EXPECT_TRUE(local_storage);

  // The sale, read with the program's own store code.
  Settings settings = load_settings(dir / "config/tallyforge");
  App app(open_store(dir / "data/tallyforge/Database.db", settings, dir / "config/tallyforge"));
  const StatsSummary stats = app.GetStatistics("24h", "", "");
  ASSERT_EQ(stats.Sales.size(), 1U);
  const Sale& sale = stats.Sales.front();
  EXPECT_EQ(sale.ClientID, 0);
  ASSERT_TRUE(sale.Items.has_value());
  ASSERT_EQ(sale.Items->size(), 1U);
  EXPECT_EQ(sale.Items->front().Name, "خل أبيض 1 لتر");
  EXPECT_EQ(sale.Items->front().Quantity, 1);
  EXPECT_EQ(sale.TotalPrice, 65);
}

}  // namespace
}  // namespace tallyforge
