// The real program in a real window: it must load the page from its embedded files,
// the page must cross the bridge (GetVersion prints its line), and closing the window
// must end the process with status 0. Runs under Xvfb.

#include <gtest/gtest.h>

#include "support/desktop.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge {
namespace {

using namespace std::chrono_literals;

// The program started in a sandboxed home, its window up and its page loaded.
struct RunningWindow {
  testing::TempDir dir;
  testing::Process program;
  testing::Desktop desktop;
  Window window = 0;

  RunningWindow() : program({TALLYFORGE_EXE}, env(dir), dir.path(), dir.path()) {}

  static std::map<std::string, std::string> env(const testing::TempDir& dir) {
    auto env = testing::isolated_env(dir.path());
    env["GDK_BACKEND"] = "x11";
    return env;
  }

  void wait_until_loaded() {
    ASSERT_TRUE(program.wait_for_output("Version: v1.5\n", 90s)) << program.out() << program.err();
    window = desktop.wait_for_window("tallyforge", 10s);
    ASSERT_NE(window, 0U);
    ASSERT_TRUE(desktop.wait_until_painted(window, 30s));
  }
};

TEST(Window, LoadsThePageCrossesTheBridgeAndClosesWithStatusZero) {
  RunningWindow run;
  ASSERT_NO_FATAL_FAILURE(run.wait_until_loaded());
  run.desktop.ask_to_close(run.window);
  EXPECT_EQ(run.program.wait(30s), 0) << run.program.err();

  // The page's stored preferences live beside the store.
  bool local_storage = false;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(run.dir / "data/tallyforge/webview")) {
    local_storage = local_storage || entry.path().filename() == "LocalStorage";
  }
  EXPECT_TRUE(local_storage);
}

// Ctrl + wheel zooms the page; its icons must keep their strokes at a large zoom. The
// screenshot is for a person to look at.
TEST(Window, ZoomedSettingsDialog) {
  RunningWindow run;
  ASSERT_NO_FATAL_FAILURE(run.wait_until_loaded());
  // A click on the empty till gives the page the keyboard.
  ASSERT_EQ(testing::xdotool("mousemove --sync 500 400 click 1"), 0);
  auto before = run.desktop.pixels(run.window);
  ASSERT_EQ(testing::xdotool("key ctrl+comma"), 0);
  ASSERT_TRUE(run.desktop.wait_for_change(run.window, before, 60s));
  run.desktop.save_screenshot(run.window, TALLYFORGE_SCREENSHOTS "/settings-zoom-1.png");
  // Eleven steps of 1.1 make a zoom of about 2.85.
  before = run.desktop.pixels(run.window);
  ASSERT_EQ(testing::xdotool("keydown ctrl click --repeat 11 --delay 50 4 keyup ctrl"), 0);
  ASSERT_TRUE(run.desktop.wait_for_change(run.window, before, 60s));
  run.desktop.save_screenshot(run.window, TALLYFORGE_SCREENSHOTS "/settings-zoom-2.85.png");
  run.desktop.ask_to_close(run.window);
  EXPECT_EQ(run.program.wait(30s), 0) << run.program.err();
}

}  // namespace
}  // namespace tallyforge
