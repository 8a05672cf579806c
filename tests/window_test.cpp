// The real program in a real window: it must load the page from its embedded files,
// the page must cross the bridge (GetVersion prints its line), a scanner's keys typed
// into the window must ring up a sale that the store keeps, and closing the window must
// end the process with status 0, after a closing backup. The window carries the desktop
// id and the icon of that name, and the web view's processes write no core file. Runs
// under Xvfb.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "desktop_id.hpp"
#include "settings/settings.hpp"
#include "startup/startup.hpp"
#include "support/desktop.hpp"
#include "support/escpos_reader.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "version.hpp"

namespace tallyforge {
namespace {

using namespace std::chrono_literals;

// The processes started by `pid` and by them, to any depth.
std::vector<int> descendants(int pid) {
  std::vector<std::pair<int, int>> parents;  // (process, its parent)
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (command) state ppid …; the command may hold spaces and brackets.
    const auto after = line.rfind(')');
    if (after == std::string::npos) continue;
    std::istringstream rest(line.substr(after + 2));
    std::string state;
    int parent = 0;
    rest >> state >> parent;
    parents.emplace_back(std::stoi(name), parent);
  }
  std::vector<int> found{pid};
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (const auto& [process, parent] : parents) {
      if (parent == found[i]) found.push_back(process);
    }
  }
  found.erase(found.begin());
  return found;
}

// The "Max core file size" line of /proc/<pid>/limits, its soft and hard limits.
std::string core_limit(int pid) {
  std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
  for (std::string line; std::getline(limits, line);) {
    if (line.starts_with("Max core file size")) {
      std::istringstream values(line.substr(std::string("Max core file size").size()));
      std::string soft;
      std::string hard;
      values >> soft >> hard;
      return soft + " " + hard;
    }
  }
  return "";
}

// The program started in a sandboxed home, its window up and its page loaded.
struct RunningWindow {
  testing::TempDir dir;
  testing::Process program;
  testing::Desktop desktop;
  Window window = 0;

  RunningWindow() : program({TALLYFORGE_EXE}, env(dir), dir.path(), dir.path()) {}
  // With files put in the sandboxed home before the program starts.
  explicit RunningWindow(const std::function<void(const std::filesystem::path&)>& prepare)
      : program((prepare(dir.path()), std::vector<std::string>{TALLYFORGE_EXE}), env(dir),
                dir.path(), dir.path()) {}

  static std::map<std::string, std::string> env(const testing::TempDir& dir) {
    auto env = testing::isolated_env(dir.path());
    env["GDK_BACKEND"] = "x11";
    // The icons laid out as the package installs them, made by the build.
    env["XDG_DATA_DIRS"] = TALLYFORGE_ICON_DATA_DIR ":/usr/local/share:/usr/share";
    return env;
  }

  void wait_until_loaded() {
    ASSERT_TRUE(program.wait_for_output("Version: " + std::string(kVersion) + "\n", 90s))
        << program.out() << program.err();
    window = desktop.wait_for_window("tallyforge", 10s);
    ASSERT_NE(window, 0U);
    ASSERT_TRUE(desktop.wait_until_painted(window, 30s));
  }
};

// The store of a sandboxed home, read and written with the program's own code; made when
// the program has not started there yet.
App store_of(const std::filesystem::path& home) {
  std::filesystem::create_directories(home / "data/tallyforge");
  Settings settings = load_settings(home / "config/tallyforge");
  return App(
      open_store(home / "data/tallyforge/Database.db", settings, home / "config/tallyforge"));
}

TEST(Window, LoadsThePageCrossesTheBridgeAndClosesWithStatusZero) {
  RunningWindow run;
  ASSERT_NO_FATAL_FAILURE(run.wait_until_loaded());
  // The desktop knows the window by the desktop id, and finds the icon of that name.
  EXPECT_EQ(run.desktop.class_name(run.window), kDesktopId);
  EXPECT_TRUE(run.desktop.has_icon(run.window));
  // WebKit's web and network processes, started by the program, hold what the page sends
  // through them: none may leave a core file.
  std::vector<int> processes = descendants(run.program.pid());
  EXPECT_GE(processes.size(), 2U);
  processes.push_back(run.program.pid());
  for (const int process : processes) {
    EXPECT_EQ(core_limit(process), "0 0") << "process " << process;
  }
  run.desktop.ask_to_close(run.window);
  EXPECT_EQ(run.program.wait(30s), 0) << run.program.err();
  // Closing took a backup of the store.
  EXPECT_NE(
      run.program.err().find("Backup written: " + (run.dir / "data/tallyforge/backups").string()),
      std::string::npos)
      << run.program.err();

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
  // A click on the empty till gives the page the keyboard. It is made where the dialog
  // has no text field: a field under the pointer took the focus, and its blinking caret
  // keeps the window from ever holding still.
  ASSERT_EQ(testing::xdotool("mousemove --sync 150 650 click 1"), 0);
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

TEST(Window, SellsAScannedCode) {
  RunningWindow run;
  ASSERT_NO_FATAL_FAILURE(run.wait_until_loaded());

  // A shipped product's code at 10 ms a key, then Enter, then Space finishes the sale. The
  // catalogue loads right after the version, so the page gets a moment first.
  std::this_thread::sleep_for(3s);
  ASSERT_EQ(testing::xdotool("windowfocus --sync " + std::to_string(run.window)), 0);
  // One xdotool run for the digits and Return, so that no process start falls between
  // the last digit and Enter (xdotool's type would send the newline as Linefeed).
  ASSERT_EQ(testing::xdotool("key --delay 10 6 1 3 5 1 6 9 2 5 5 5 2 8 Return"), 0);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(testing::xdotool("key space"), 0);
  std::this_thread::sleep_for(3s);
  run.desktop.ask_to_close(run.window);
  EXPECT_EQ(run.program.wait(30s), 0) << run.program.err();

  // The sale, read with the program's own store code.
  App app = store_of(run.dir.path());
  const StatsSummary stats = app.GetStatistics("24h", "", "");
  ASSERT_EQ(stats.sales.size(), 1U);
  const Sale& sale = stats.sales.front();
  EXPECT_EQ(sale.client_id, 0);
  ASSERT_TRUE(sale.items.has_value());
  ASSERT_EQ(sale.items->size(), 1U);
  EXPECT_EQ(sale.items->front().name, "خل أبيض 1 لتر");
  EXPECT_EQ(sale.items->front().quantity, 1);
  EXPECT_EQ(sale.total_price, 65);
}

// A case's own barcode scanned in the window, AZERTY, sells the case's units on one line, and
// the sale takes them from the stock.
TEST(Window, APackScanSellsTheWholeCase) {
  RunningWindow run([](const std::filesystem::path& home) {
    Product water;
    water.name = "Eau minérale 1,5 L";
    water.sell_price = 40;
    water.barcodes = std::vector<std::string>{"6130000000015"};
    water.packs = std::vector<Pack>{{"6130000000022", 6}};
    water.track_stock = true;
    water.stock_qty = 24;
    store_of(home).SaveProduct(water);
  });
  ASSERT_NO_FATAL_FAILURE(run.wait_until_loaded());
  std::this_thread::sleep_for(3s);
  ASSERT_EQ(testing::xdotool("windowfocus --sync " + std::to_string(run.window)), 0);
  // On a French keyboard, where the digit row's keys give digits only with Shift.
  ASSERT_EQ(std::system("setxkbmap fr"), 0);
  const int scanned = testing::xdotool("key --delay 10 6 1 3 0 0 0 0 0 0 0 0 2 2 Return");
  ASSERT_EQ(std::system("setxkbmap us"), 0);
  ASSERT_EQ(scanned, 0);
  std::this_thread::sleep_for(2s);
  run.desktop.save_screenshot(run.window, TALLYFORGE_SCREENSHOTS "/pack-scan.png");
  ASSERT_EQ(testing::xdotool("key space"), 0);
  std::this_thread::sleep_for(3s);
  run.desktop.ask_to_close(run.window);
  EXPECT_EQ(run.program.wait(30s), 0) << run.program.err();

  App app = store_of(run.dir.path());
  const StatsSummary stats = app.GetStatistics("24h", "", "");
  ASSERT_EQ(stats.sales.size(), 1U);
  ASSERT_TRUE(stats.sales.front().items.has_value());
  ASSERT_EQ(stats.sales.front().items->size(), 1U);
  EXPECT_EQ(stats.sales.front().items->front().quantity, 6);
  EXPECT_EQ(stats.sales.front().total_price, 240);
  EXPECT_EQ(app.GetProductByBarcode("6130000000015").stock_qty, 18);
}

// An export from the inventory goes where the user says in the save dialog.
TEST(Window, AnExportIsSavedWhereTheUserChooses) {
  RunningWindow run;
  ASSERT_NO_FATAL_FAILURE(run.wait_until_loaded());
  // The catalogue loads right after the version, so the page gets a moment first; then a
  // click on the empty till gives the page the keyboard. The steps wait a moment each
  // rather than for the screen to settle: the focused search field's caret blinks.
  std::this_thread::sleep_for(3s);
  ASSERT_EQ(testing::xdotool("mousemove --sync 300 400 click 1"), 0);
  ASSERT_EQ(testing::xdotool("key ctrl+2"), 0);
  std::this_thread::sleep_for(5s);
  // The export button sits at the right of the inventory's header in the Arabic page, and
  // its dialog's export button in the middle of the window; the save dialog, titled with
  // the file's name, then opens with the keyboard on that name.
  ASSERT_EQ(testing::xdotool("mousemove --sync 950 49 click 1"), 0);
  std::this_thread::sleep_for(4s);
  ASSERT_EQ(testing::xdotool("mousemove --sync 602 452 click 1"), 0);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[40];
  std::strftime(day, sizeof day, "-%Y-%m-%d.xlsx", &local);
  // The file is named in the page's language.
  ASSERT_NE(run.desktop.wait_for_window("المخزون" + std::string(day), 60s), 0U);
  std::this_thread::sleep_for(1s);
  const auto file = run.dir / "exported.xlsx";
  ASSERT_EQ(testing::xdotool("key ctrl+a"), 0);
  ASSERT_EQ(testing::xdotool("type --delay 20 '" + file.string() + "'"), 0);
  ASSERT_EQ(testing::xdotool("key Return"), 0);
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file, std::ios::binary);
  std::string head(2, '\0');
  in.read(head.data(), 2);
  EXPECT_EQ(head, "PK");  // a zip, as an XLSX file is
  run.desktop.ask_to_close(run.window);
  EXPECT_EQ(run.program.wait(30s), 0) << run.program.err();
}

// A shop's CSV imported from the inventory: picked in the system's file dialog, checked,
// then written; the store holds its products afterwards.
TEST(Window, AFileImportedFromTheInventoryJoinsTheCatalogue) {
  RunningWindow run;
  ASSERT_NO_FATAL_FAILURE(run.wait_until_loaded());
  const auto file = run.dir / "produits.csv";
  std::ofstream(file) << "Code-barres;Désignation;Prix d'achat;Prix de vente;Quantité\r\n"
                         "6130000000015;Eau minérale 1,5 L;30;40;24\r\n"
                         ";Pain de mie;90;120;\r\n";
  std::this_thread::sleep_for(3s);
  ASSERT_EQ(testing::xdotool("mousemove --sync 300 400 click 1"), 0);
  ASSERT_EQ(testing::xdotool("key ctrl+2"), 0);
  std::this_thread::sleep_for(5s);
  ASSERT_EQ(testing::xdotool("mousemove --sync 840 49 click 1"), 0);
  const Window chooser = run.desktop.wait_for_window("Select File", 60s);
  ASSERT_NE(chooser, 0U);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(testing::xdotool("key ctrl+l"), 0);
  ASSERT_EQ(testing::xdotool("type --delay 20 '" + file.string() + "'"), 0);
  ASSERT_EQ(testing::xdotool("key Return"), 0);
  // The columns are matched by their French headers and the preview shows the rows; the
  // dialog's blue button checks the file, then writes it.
  std::this_thread::sleep_for(4s);
  run.desktop.save_screenshot(run.window, TALLYFORGE_SCREENSHOTS "/import-columns.png");
  ASSERT_EQ(testing::xdotool("mousemove --sync 717 638 click 1"), 0);
  std::this_thread::sleep_for(3s);
  run.desktop.save_screenshot(run.window, TALLYFORGE_SCREENSHOTS "/import-checked.png");
  // The counts take less room than the columns: the button has moved up.
  ASSERT_EQ(testing::xdotool("mousemove --sync 717 474 click 1"), 0);
  std::this_thread::sleep_for(3s);
  run.desktop.save_screenshot(run.window, TALLYFORGE_SCREENSHOTS "/import-done.png");
  run.desktop.ask_to_close(run.window);
  EXPECT_EQ(run.program.wait(30s), 0) << run.program.err();

  App app = store_of(run.dir.path());
  const Product water = app.GetProductByBarcode("6130000000015");
  EXPECT_EQ(water.name, "Eau minérale 1,5 L");
  EXPECT_EQ(water.sell_price, 40);
  EXPECT_EQ(water.stock_qty, 24);
  const auto catalog = app.GetCatalog().value_or(std::vector<Product>{});
  const auto bread = std::find_if(catalog.begin(), catalog.end(),
                                  [](const Product& p) { return p.name == "Pain de mie"; });
  ASSERT_NE(bread, catalog.end());
  EXPECT_EQ(bread->sell_price, 120);
  // A row without a code gets an in-store one.
  ASSERT_TRUE(bread->barcodes.has_value());
  ASSERT_EQ(bread->barcodes->size(), 1U);
  EXPECT_EQ(bread->barcodes->front().substr(0, 2), "20");
}

// Writes what a printer would print, one black pixel a dot, for a person to look at.
void save_printout(const testing::Printout& printout, const std::filesystem::path& file) {
  const int width = printout.row_bytes * 8;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, printout.height);
  auto* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < printout.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const auto byte = printout.bits[static_cast<std::size_t>(y * printout.row_bytes + x / 8)];
      row[x] = (byte & (0x80 >> (x % 8))) != 0 ? 0x000000 : 0xFFFFFF;
    }
  }
  cairo_surface_mark_dirty(surface);
  std::filesystem::create_directories(file.parent_path());
  cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
}

// Scans the shipped vinegar and finishes the sale with Space, as the sale test does.
void sell_the_vinegar(RunningWindow& run) {
  std::this_thread::sleep_for(3s);
  ASSERT_EQ(testing::xdotool("windowfocus --sync " + std::to_string(run.window)), 0);
  ASSERT_EQ(testing::xdotool("key --delay 10 6 1 3 5 1 6 9 2 5 5 5 2 8 Return"), 0);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(testing::xdotool("key space"), 0);
}

std::string file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Six labels fill a third of one A4 sheet: printed from the window through the system's
// print dialog to a PDF file, that is one page, with the labels where the sheet's margins
// put them, not pushed down by the printer's default margins onto a second, blank page.
TEST(Window, ALabelSheetPrintsOnOnePage) {
  RunningWindow run;
  ASSERT_NO_FATAL_FAILURE(run.wait_until_loaded());
  std::this_thread::sleep_for(3s);
  // The inventory, its first product picked with Ctrl + click, the labels dialog, six
  // copies, Print. The page is in Arabic; the coordinates are those of its buttons.
  ASSERT_EQ(testing::xdotool("mousemove --sync 400 400 click 1"), 0);
  ASSERT_EQ(testing::xdotool("key ctrl+2"), 0);
  std::this_thread::sleep_for(3s);
  ASSERT_EQ(testing::xdotool("mousemove --sync 200 196 keydown ctrl click 1 keyup ctrl"), 0);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(testing::xdotool("mousemove --sync 172 109 sleep 0.3 click 1"), 0);
  std::this_thread::sleep_for(3s);
  ASSERT_EQ(testing::xdotool("mousemove --sync 112 308 click 1 key ctrl+a type 6"), 0);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(testing::xdotool("mousemove --sync 830 672 click 1"), 0);
  // The system's dialog lies at the screen's corner (no window manager): its one printer,
  // Print to File, then its Print button; the file is output.pdf in the home folder.
  ASSERT_NE(run.desktop.wait_for_window("Print", 60s), 0U);
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(testing::xdotool("mousemove --sync 86 91 click 1"), 0);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(testing::xdotool("mousemove --sync 588 485 click 1"), 0);
  const auto pdf = run.dir / "output.pdf";
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  std::string bytes;
  while (std::chrono::steady_clock::now() < deadline && bytes.find("%%EOF") == std::string::npos) {
    std::this_thread::sleep_for(500ms);
    if (std::filesystem::exists(pdf)) bytes = file_bytes(pdf);
  }
  ASSERT_NE(bytes.find("%%EOF"), std::string::npos) << "no PDF was printed";
  std::size_t pages = 0;
  for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos;
       at = bytes.find("/Type /Page", at + 1)) {
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  EXPECT_EQ(pages, 1U);
  run.desktop.ask_to_close(run.window);
  EXPECT_EQ(run.program.wait(30s), 0) << run.program.err();
}

// The receipt printer is a file: the sale's receipt lands there as the page drew it, at
// the paper's width, cut, without a drawer pulse (none was asked for). A printer that
// cannot be opened leaves the sale recorded and says so on screen.
TEST(Window, ASaleFinishedWithSpacePrintsItsReceipt) {
  const auto printer_settings = [](const std::filesystem::path& printer) {
    return [printer](const std::filesystem::path& home) {
      std::filesystem::create_directories(home / "config/tallyforge");
      std::ofstream(home / "config/tallyforge/settings.json")
          << R"({"receipt_printer": ")" << (home / printer).string()
          << R"(", "receipt_width": 576, "print_receipts": "always",)"
          << R"( "receipt_header": ["بقالة النور", "Épicerie En-Nour"]})";
    };
  };
  {
    RunningWindow run(printer_settings("receipts.bin"));
    ASSERT_NO_FATAL_FAILURE(run.wait_until_loaded());
    ASSERT_NO_FATAL_FAILURE(sell_the_vinegar(run));
    const auto receipts = run.dir / "receipts.bin";
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline &&
           (!std::filesystem::exists(receipts) || std::filesystem::file_size(receipts) == 0)) {
      std::this_thread::sleep_for(200ms);
    }
    // The job is written whole before the file is looked at again.
    std::this_thread::sleep_for(1s);
    const testing::Printout printout = testing::read_escpos(file_bytes(receipts));
    EXPECT_EQ(printout.row_bytes, 72);
    EXPECT_GT(printout.height, 200);
    EXPECT_TRUE(printout.cut);
    EXPECT_EQ(printout.drawer_pulses, 0);
    EXPECT_GT(std::count_if(printout.bits.begin(), printout.bits.end(),
                            [](std::uint8_t b) { return b != 0; }),
              500);
    save_printout(printout, TALLYFORGE_SCREENSHOTS "/receipt-window.png");
    run.desktop.ask_to_close(run.window);
    EXPECT_EQ(run.program.wait(30s), 0) << run.program.err();
  }
  {
    RunningWindow run(printer_settings("no-such-folder/receipts.bin"));
    ASSERT_NO_FATAL_FAILURE(run.wait_until_loaded());
    ASSERT_NO_FATAL_FAILURE(sell_the_vinegar(run));
    std::this_thread::sleep_for(4s);
    run.desktop.save_screenshot(run.window, TALLYFORGE_SCREENSHOTS "/receipt-failed.png");
    run.desktop.ask_to_close(run.window);
    EXPECT_EQ(run.program.wait(30s), 0) << run.program.err();
    App app = store_of(run.dir.path());
    EXPECT_EQ(app.GetStatistics("24h", "", "").sales.size(), 1U);
    EXPECT_FALSE(std::filesystem::exists(run.dir / "no-such-folder"));
  }
}

}  // namespace
}  // namespace tallyforge
