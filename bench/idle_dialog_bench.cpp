// What an open dialog costs while nothing happens: the real program in a real window
// under Xvfb, the web process's CPU time (user + system, from /proc) over 10 s on the
// idle till, then over 10 s with each dialog open and idle. The idle till is the floor;
// a dialog should cost what it does. Run with xvfb-run (make bench).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/desktop.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using tallyforge::testing::xdotool;

constexpr auto kWindow = 10s;

struct Stat {
  int parent = 0;
  std::string name;
  long long ticks = 0;  // utime + stime
};

bool read_stat(int pid, Stat& stat) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return false;
  const auto open = text.find('(');
  const auto close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  stat.name = text.substr(open + 1, close - open - 1);
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  std::vector<std::string> fields;
  while (rest >> field) fields.push_back(field);
  // Fields from the state on: state(3) ppid(4) ... utime(14) stime(15).
  if (fields.size() < 13) return false;
  stat.parent = std::stoi(fields[1]);
  stat.ticks = std::stoll(fields[11]) + std::stoll(fields[12]);
  return true;
}

bool descends_from(int pid, int ancestor) {
  for (int i = 0; i < 16 && pid > 1; ++i) {
    Stat stat;
    if (!read_stat(pid, stat)) return false;
    if (stat.parent == ancestor) return true;
    pid = stat.parent;
  }
  return false;
}

// The program's web process: WebKit names it WebKitWebProcess (cut to 15 characters).
int web_process(int program) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (!std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    const int pid = std::stoi(name);
    Stat stat;
    if (read_stat(pid, stat) && stat.name.rfind("WebKitWebProc", 0) == 0 &&
        descends_from(pid, program)) {
      return pid;
    }
  }
  return 0;
}

// Share of one core the process used over the window, in percent.
double cpu_percent(int pid) {
  Stat before;
  Stat after;
  read_stat(pid, before);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(kWindow);
  read_stat(pid, after);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return 100.0 * static_cast<double>(after.ticks - before.ticks) /
         static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
}

template <typename Test>
bool wait_until(std::chrono::milliseconds limit, Test test) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (test()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

}  // namespace

int main() {
  tallyforge::testing::TempDir dir;
  auto env = tallyforge::testing::isolated_env(dir.path());
  env["GDK_BACKEND"] = "x11";
  tallyforge::testing::Process program({TALLYFORGE_EXE}, env, dir.path(), dir.path());
  tallyforge::testing::Desktop desktop;
  if (!program.wait_for_output("Version: v1.5\n", 90s)) {
    std::fprintf(stderr, "the page did not load\n%s", program.err().c_str());
    return 1;
  }
  const Window window = desktop.wait_for_window("tallyforge", 10s);
  if (window == 0 || !desktop.wait_until_painted(window, 30s)) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  const int web = web_process(program.pid());
  if (web == 0) {
    std::fprintf(stderr, "no web process under %d\n", program.pid());
    return 1;
  }
  // The catalogue loads after the version; a click on the empty till gives the page
  // the keyboard.
  std::this_thread::sleep_for(3s);
  xdotool("mousemove --sync 500 400 click 1");
  std::this_thread::sleep_for(2s);

  struct Case {
    const char* name;
    const char* open;  // xdotool keys that open the dialog
    bool caret;        // whether a field of the dialog takes the focus
  };
  const Case cases[] = {
      {"custom product dialog (a focused field)", "F1", true},
      {"settings dialog (no field)", "ctrl+comma", false},
  };

  const double floor = cpu_percent(web);
  std::printf("%-42s %6.1f %% of a core (floor)\n", "idle till, no dialog", floor);
  // A field's blinking caret has a cost of its own, dialog or not: the quick-sell
  // search with the caret is the floor for the dialogs with a field.
  xdotool("mousemove --sync 850 37 click 1");
  std::this_thread::sleep_for(2s);
  const double caret = cpu_percent(web);
  std::printf("%-42s %6.1f %% of a core (floor with a caret)\n", "idle till, caret in its search",
              caret);
  xdotool("mousemove --sync 500 400 click 1");
  std::this_thread::sleep_for(2s);
  int status = 0;
  for (const auto& c : cases) {
    const auto before = desktop.pixels(window);
    xdotool(std::string("key ") + c.open);
    // A field's blinking caret never lets the window hold still: any change will do.
    if (!wait_until(30s, [&] { return desktop.pixels(window) != before; })) {
      std::fprintf(stderr, "%s did not open\n", c.name);
      status = 1;
      continue;
    }
    // The opening animation ends before the measure starts.
    std::this_thread::sleep_for(2s);
    if (const char* shots = std::getenv("TALLYFORGE_BENCH_SCREENSHOTS")) {
      desktop.save_screenshot(window,
                              std::filesystem::path(shots) / (std::string(c.open) + ".png"));
    }
    const double open = cpu_percent(web);
    const double base = c.caret ? caret : floor;
    std::printf("%-42s %6.1f %% of a core, %.2fx its floor (%+.1f points)\n", c.name, open,
                base > 0 ? open / base : 0.0, open - base);
    xdotool("key Escape");
    wait_until(30s, [&] { return desktop.pixels(window) == before; });
    std::this_thread::sleep_for(2s);
  }
  desktop.ask_to_close(window);
  program.wait(30s);
  return status;
}
