// Receipts sent to the printer that the settings name: a file read back as a printer
// would read it, the paths that may not be a printer (the program's own files, the
// shop's other files), the failures a shop meets (no printer set, a missing or unwritable
// folder, a printer that stops taking bytes, no print service, a stopped queue), and the
// same through the bridge as the page calls it, where printers that stall leave sales
// their workers.

#include <gtest/gtest.h>

#include "printing/packbits.hpp"
#include "printing/queue_state.hpp"
#include "printing/receipt_printer.hpp"
#include "settings/settings.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/https_server.hpp"
#include "support/ipp_server.hpp"
#include "support/mounts.hpp"
#include "support/scoped_env.hpp"
#endif

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <thread>

#include "support/app_fixture.hpp"
#include "support/escpos_reader.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge {
namespace {

namespace fs = std::filesystem;
using printing::RasterImage;
using printing::ReceiptJob;

// Standard base64 with padding, three bytes to four digits. A last group of n bytes gives n + 1
// digits and fills up with '=': the single byte 0xFF makes group 0xFF0000, whose first two digits
// are 63 and 48, so the text is "/w==".
std::string base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (n > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (n > 2) group |= bytes[i + 2];
    for (std::size_t k = 0; k < 4; ++k) {
      // Digit k covers the six bits that start at bit 18 - 6k, and it holds data only while k <=
      // n; after that it is padding.
      out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return out;
}

// A receipt's bits as the page would send them: any pattern of dots.
struct Drawing {
  int width;
  int height;
  // Rows from the top without gaps, each (width + 7) / 8 bytes long, so a row of 576 dots takes 72
  // bytes.
  std::vector<std::uint8_t> bits;

  // No packing is named, so the data is the plain bits. The tests compare what the printer got
  // with bits itself, not with this text.
  [[nodiscard]] RasterImage image() const { return {width, height, base64(bits), std::nullopt}; }

  // The same bits in PackBits' literal runs alone, a packing as valid as any.
  [[nodiscard]] RasterImage packed_image() const {
    std::vector<std::uint8_t> packed;
    // A literal run is a count byte of n - 1 followed by n bytes, and n is at most 128 because the
    // larger count bytes mean something else. 200 bytes become 0x7F and 128 bytes, then 0x47 and
    // the other 72.
    for (std::size_t at = 0; at < bits.size(); at += 128) {
      const std::size_t n = std::min<std::size_t>(128, bits.size() - at);
      packed.push_back(static_cast<std::uint8_t>(n - 1));
      packed.insert(packed.end(), bits.begin() + static_cast<std::ptrdiff_t>(at),
                    bits.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    return {width, height, base64(packed), "packbits"};
  }
};

// An image as the page could send it, whatever it holds. Made here rather than in braces
// in a table: GCC 12's optimiser warns that a string built in place there may be unset.
RasterImage raster(std::int64_t width, std::int64_t height, std::string data,
                   std::optional<std::string> packing = std::nullopt) {
  // Nothing is checked here, so a test can ask for 0 rows, for 16001 rows, or for data that does
  // not match the size.
  return {width, height, std::move(data), std::move(packing)};
}

// Pseudo-random dots, so that a shifted, dropped or repeated byte shows up in a comparison, which
// an even pattern could hide.
Drawing drawing(int width, int height) {
  Drawing d{width, height, std::vector<std::uint8_t>(((width + 7) / 8) * height)};
  // The seed comes from the size alone, and the standard fixes what mt19937 returns: the same
  // width and height give the same picture in every run and on every system, so a failure can be
  // repeated.
  std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
  for (auto& byte : d.bits) byte = static_cast<std::uint8_t>(random());
  return d;
}

std::string file_bytes(const fs::path& file) {
  // Binary mode keeps Windows from altering line ends inside the printer's bytes. A file that
  // cannot be opened reads as an empty string, not as an error, so an empty result does not prove
  // that the file is there.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A path as the settings hold it: UTF-8 on every system.
std::string utf8(const fs::path& path) {
  // u8string() gives char8_t, which does not convert to std::string by itself, so the bytes are
  // copied over one by one. On Windows, path.string() would use the system's code page instead and
  // could spoil a name such as "reçus".
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// The text the page would see, then the code and params of a refusal that has them in
// brackets; or "printed".
std::string outcome(const std::function<void()>& job) {
  // "printed" means only that the job threw nothing: a save of the settings that succeeds gives
  // the same word. Something thrown that is not a std::exception passes through and fails the
  // test.
  try {
    job();
    return "printed";
  } catch (const std::exception& e) {
    const std::string code = testing::coded(e);
    return e.what() + (code.empty() ? "" : " [" + code + "]");
  }
}

#ifndef _WIN32
// A FIFO stands for a printer that stops taking bytes, as a USB printer out of paper
// does: its reader never reads, and a receipt is more than the pipe holds.
class Fifo {
 public:
  explicit Fifo(fs::path path) : path_(std::move(path)) {
    // Only the FIFO's name is made here. Until open_reader() is called it has no reader, which is
    // a state that the tests use too: a writer that does not wait is then refused at the open.
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  }
  // The object owns the reader's descriptor; a copy would close the same number twice.
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  ~Fifo() { close_reader(); }
  // Without O_NONBLOCK, opening a FIFO for reading waits until somebody opens it for writing, and
  // the test would hang here before it starts its job.
  void open_reader() { reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
  void close_reader() {
    // The descriptor is set to -1 as it is closed, so a test may close the reader early and the
    // destructor then does nothing.
    if (reader_ >= 0) ::close(std::exchange(reader_, -1));
  }
  // Waits for the first byte written.
  void wait_for_writer() {
    // Polling leaves the bytes in the pipe, so the printer stays stalled. Call open_reader()
    // first: poll skips a descriptor of -1, and with no time limit the wait would then never end.
    pollfd ready{reader_, POLLIN, 0};
    ::poll(&ready, 1, -1);
  }
  [[nodiscard]] std::string path() const { return path_.string(); }

 private:
  fs::path path_;
  int reader_ = -1;
};
#endif

class Printing : public ::testing::Test {
 protected:
  void use_printer(const std::string& name, std::int64_t width = 576) {
    // The name passes the same check as one saved by the page, so a path that may not be a printer
    // throws here. Tests that need such a path in the settings have to write settings.json
    // themselves.
    printer.SavePrinterSettings({.receipt_printer = name, .receipt_width = width});
  }

  // Must stay above printer, which builds its path from it: members are made in the order they are
  // declared and destroyed in reverse.
  testing::TempDir dir;
  // Settings live in dir / "config", which counts as the program's own folder, so the tests put
  // their receipt files beside it. The limit shows up as "within 1 s" in the timeout texts.
  printing::ReceiptPrinter printer{dir / "config", testing::kTestPrintLimit};
};

TEST_F(Printing, AReceiptWrittenToAFileReadsBackAsTheImageWithCutAndDrawerAsAsked) {
  struct Case {
    const char* name;
    int width;
    int height;
    ReceiptJob job;
  };
  const Case cases[] = {
      {"58 mm, cash sale", 384, 300, {.cut = true, .open_drawer = true}},
      {"80 mm, debt sale, 10 bands", 576, 1250, {.cut = true, .open_drawer = false}},
      {"no cutter", 576, 7, {.cut = false, .open_drawer = true}},
      {"the widest roll", 832, 40, {.cut = true, .open_drawer = false}},
  };
  // A letter outside ASCII in the folder's name shows that the path survives the way through the
  // settings as UTF-8.
  const fs::path folder = dir.path() / fs::path(u8"reçus");
  fs::create_directories(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a file of its own, because a file printer adds jobs to what is there and a
    // shared file would read back as several receipts.
    const fs::path file = folder / (std::string(c.name) + ".bin");
    use_printer(utf8(file), c.width);
    const Drawing sent = drawing(c.width, c.height);
    printer.PrintImage(sent.image(), c.job);
    const auto printed = testing::read_escpos(file_bytes(file));
    EXPECT_TRUE(printed.initialised);
    EXPECT_EQ(printed.row_bytes, c.width / 8);
    EXPECT_EQ(printed.height, c.height);
    EXPECT_EQ(printed.bits, sent.bits);
    EXPECT_EQ(printed.cut, c.job.cut);
    EXPECT_EQ(printed.drawer_pulses, c.job.open_drawer ? 1 : 0);

    // Packed, the same bits make the same bytes.
    const fs::path packed = folder / (std::string(c.name) + " packed.bin");
    // A second file is needed for the packed image, or its bytes would land behind those of the
    // first job and the two could not be compared.
    use_printer(utf8(packed), c.width);
    printer.PrintImage(sent.packed_image(), c.job);
    EXPECT_EQ(file_bytes(packed), file_bytes(file));
  }
}

// A count byte c below 128 copies the next c + 1 bytes, one above 128 repeats the next byte 257 -
// c times, and 128 itself does nothing. 0xFE therefore repeats three times, 0xFD four times and
// 0xF7 ten times; with the copies of three and four bytes, that makes 24 bytes.
TEST(PackBits, UnpacksRunsToExactlyTheSizeExpected) {
  // Apple's example of the code, with a no-op count (128) slipped in.
  const std::string example("\xFE\xAA\x02\x80\x00\x2A\x80\xFD\xAA\x03\x80\x00\x2A\x22\xF7\xAA", 16);
  // The lengths are given because these strings hold zero bytes, at which a string made from a
  // plain literal would end.
  const std::string unpacked = std::string("\xAA\xAA\xAA\x80\x00\x2A", 6) + std::string(4, '\xAA') +
                               std::string("\x80\x00\x2A\x22", 4) + std::string(10, '\xAA');
  EXPECT_EQ(printing::unpack_bits(example, unpacked.size()), unpacked);
  EXPECT_EQ(printing::unpack_bits("", 0), "");
  struct Case {
    const char* name;
    std::string packed;
    std::size_t size;
  };
  // The size is exact in both directions: one byte more or less than the data unpacks to is
  // refused, not cut or filled up. In the last case 0x81 asks for 257 - 129 = 128 copies where
  // only 100 bytes are expected.
  const Case refused[] = {
      {"a copy cut short", std::string("\x02\x01\x02", 3), 3},
      {"a repeat without its byte", "\xFE", 3},
      {"more than expected", example, unpacked.size() - 1},
      {"fewer than expected", example, unpacked.size() + 1},
      {"a repeat past the size", std::string("\x81\x00", 2), 100},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(printing::unpack_bits(c.packed, c.size), std::nullopt);
  }
}

TEST_F(Printing, AFileKeepsEveryJobAndTheDrawerOpensAlone) {
  // The drawer's job has no image and no cut, but it does start with the printer's initialisation,
  // so it works without a receipt before it.
  const fs::path drawer_only = dir / "drawer.bin";
  use_printer(utf8(drawer_only));
  printer.OpenDrawer();
  const auto pulse = testing::read_escpos(file_bytes(drawer_only));
  EXPECT_TRUE(pulse.initialised);
  EXPECT_EQ(pulse.drawer_pulses, 1);
  EXPECT_EQ(pulse.height, 0);
  EXPECT_FALSE(pulse.cut);

  // A debt sale's receipt, then a cash sale without one: both stay, in order.
  const fs::path day = dir / "day.bin";
  use_printer(utf8(day), 384);
  const Drawing receipt = drawing(384, 200);
  printer.PrintImage(receipt.image(), {.cut = true, .open_drawer = false});
  // The second job goes behind the first in the same file. One pulse in all, found after the
  // image, shows that the receipt, printed with open_drawer false, added none.
  printer.OpenDrawer();
  const auto both = testing::read_escpos(file_bytes(day));
  EXPECT_EQ(both.bits, receipt.bits);
  EXPECT_TRUE(both.cut);
  EXPECT_EQ(both.drawer_pulses, 1);
  EXPECT_FALSE(both.drawer_before_image);
}

TEST_F(Printing, WhatCannotBePrintedIsRefusedWithItsReason) {
  const fs::path file = dir / "receipts.bin";
  const fs::path in_missing_folder = dir / "unplugged-stick" / "receipts.bin";
  const std::string cannot_open_missing =
      "the receipt printer " + utf8(in_missing_folder) + " cannot be opened: ";
#ifndef _WIN32
  // The system's words, after the text and among the code's values.
  const auto cannot_open = [](const std::string& path, const std::string& reason) {
    // The system's reason and the path stand twice in the expected text: once in the sentence and
    // once as the refusal's params, which coded() puts in brackets.
    return "the receipt printer " + path + " cannot be opened: " + reason +
           " [printer_cannot_open reason=" + reason + " printer=" + path + "]";
  };
#endif
  struct Case {
    const char* name;
    std::string printer;
    std::int64_t width;
    RasterImage image;
    std::string message;
  };
  // The 16001-row case has no data at all and still gets the refusal for its height, so the height
  // is checked before the data. A row is 72 bytes, so two rows take 144: 143 bytes are one short,
  // and the packed pair 0x8F 0x00 unpacks to 257 - 143 = 114 zeros, which is 30 short.
  const Case cases[] = {
      {"no printer set", "", 576, drawing(576, 10).image(),
       "no receipt printer is set [printer_not_set]"},
      {"a 58 mm receipt for 80 mm paper", utf8(file), 576, drawing(384, 10).image(),
       "the receipt is 384 dots wide, but the receipt printer's paper takes 576 "
       "[receipt_width_mismatch width=384 paper=576]"},
      {"no rows", utf8(file), 576, raster(576, 0, ""),
       "a receipt is 1 to 16000 dots tall, not 0 "
       "[receipt_height_out_of_range most=16000 height=0]"},
      {"taller than two metres", utf8(file), 576, raster(576, 16001, ""),
       "a receipt is 1 to 16000 dots tall, not 16001 "
       "[receipt_height_out_of_range most=16000 height=16001]"},
      // The page draws and packs every receipt: data that is not a picture is a bad call.
      {"data that is not base64", utf8(file), 576, raster(576, 1, "not base64!"),
       "the receipt's data is not base64 [bad_call]"},
      {"a row short", utf8(file), 576, raster(576, 2, base64(std::vector<std::uint8_t>(143))),
       "the receipt's data holds 143 bytes, where 576 by 2 dots take 144 [bad_call]"},
      {"packed a row short", utf8(file), 576, raster(576, 2, base64({0x8F, 0x00}), "packbits"),
       "the receipt's packed data does not unpack to the 144 bytes of 576 by 2 dots [bad_call]"},
      {"packed some other way", utf8(file), 576, raster(576, 2, base64({0x00}), "deflate"),
       "the receipt's data is packed as \"deflate\", which this program does not read "
       "[bad_call]"},
      {"a folder that is not there", utf8(in_missing_folder), 576, drawing(576, 10).image(),
#ifdef _WIN32
       cannot_open_missing
#else
       cannot_open(utf8(in_missing_folder), "No such file or directory")
#endif
      },
#ifndef _WIN32
      {"a device that is not plugged in", "/dev/usb/lp9", 576, drawing(576, 10).image(),
       cannot_open("/dev/usb/lp9", "No such file or directory")},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This save succeeds even for the missing folder and the unplugged device, and for an empty
    // name: such a printer is refused only when something is printed.
    use_printer(c.printer, c.width);
    const std::string said = outcome([&] { printer.PrintImage(c.image, {}); });
#ifdef _WIN32
    // Windows words its own reasons, in the system's language.
    EXPECT_TRUE(said.starts_with(c.message)) << said;
    if (c.message == cannot_open_missing) {
      EXPECT_NE(said.find(" [printer_cannot_open reason="), std::string::npos) << said;
    }
#else
    EXPECT_EQ(said, c.message);
#endif
  }
  // The cases that name this file are refused for their image, and that happens before the printer
  // is opened: opening it would have left at least an empty file.
  EXPECT_FALSE(fs::exists(file)) << "a refused receipt reached the printer";
  use_printer("");
  EXPECT_EQ(outcome([&] { printer.OpenDrawer(); }), "no receipt printer is set [printer_not_set]");
}

// The rule for a printer named by a path, as the page saves it: a printer's device or a
// file for receipts outside the program's folders, never a file that holds anything else.
TEST_F(Printing, OnlyADeviceOrAFileForReceiptsOutsideTheProgramsFoldersMayBeThePrinter) {
  const fs::path config = dir / "config";
  const fs::path data = dir / "data";  // the store's folder, its backups inside
  fs::create_directories(config);
  fs::create_directories(data / "backups");
  fs::create_directories(dir / "folder.bin");
  std::ofstream(config / "settings.json") << R"({"passphrase": "0123abcd"})";
  const fs::path receipts = dir / "receipts.bin";
  // Real drawer bytes, so that the check sees a file that already holds receipts. The length of 7
  // is needed because the fifth byte is zero and would end the string.
  std::ofstream(receipts, std::ios::binary) << std::string("\x1B@\x1Bp\x00\x19\xFA", 7);
  std::ofstream(dir / "Empty.PRN").flush();
  std::ofstream(dir / "firmware.bin", std::ios::binary) << "MZ\x90";
  // The third argument names further folders to keep receipts out of. The config folder needs no
  // mention there, as the refusals expected below show.
  printing::ReceiptPrinter guarded(config, testing::kTestPrintLimit, {data});
  const auto neither = [](const std::string& path) {
    return "the receipt printer " + path +
           " is neither a printer's device nor a file for receipts, whose name ends in .bin or "
           ".prn [printer_not_printer printer=" +
           path + "]";
  };
  // The folder named is the protected one at the top, not the one the file is in: a path in
  // data/backups is refused with the name of data.
  const auto own = [](const std::string& path, const fs::path& folder) {
    return "the receipt printer " + path + " is in the program's own folder " + utf8(folder) +
           ": choose a folder of its own for the receipts [printer_own_folder folder=" +
           utf8(folder) + " printer=" + path + "]";
  };
  const auto foreign = [](const std::string& path) {
    return "the receipt printer " + path +
           " is a file that holds something else than receipts, which is left as it is "
           "[printer_foreign_file printer=" +
           path + "]";
  };
#ifndef _WIN32
  // A FIFO passes as a printer's device although its name has no .bin or .prn: the extension
  // counts for ordinary files only.
  Fifo fifo(dir / "printer-pipe");
  // Both links have harmless looking paths that lead into the config folder. They are judged by
  // where they lead, while the refusal quotes the path as it was typed.
  fs::create_symlink(config / "settings.json", dir / "settings-link.bin");
  fs::create_directory_symlink(config, dir / "shortcut");
  // A file of the store's folder that happens to start as receipts do, and its second name.
  std::ofstream(data / "Database.db", std::ios::binary) << "\x1B@ and the store's pages";
  // A hard link has no target to follow, so its path looks like a file outside the store's folder.
  // The file even begins with the bytes 0x1B and '@' as receipts do, so a check of those two bytes
  // alone would let receipts be written into the store.
  fs::create_hard_link(data / "Database.db", dir / "second-name.bin");
#endif
  struct Case {
    const char* name;
    std::string printer;
    std::string outcome;  // "saved" or the refusal
  };
  // Paths that do not exist yet are saved, since a stick or a USB printer may be plugged in later.
  // The extension is compared without regard to case, as Empty.PRN shows.
  const Case cases[] = {
      {"a new file for receipts", utf8(dir / "new receipts.bin"), "saved"},
      {"a file that holds receipts", utf8(receipts), "saved"},
      {"an empty file, its extension in capitals", utf8(dir / "Empty.PRN"), "saved"},
      {"a file on a stick not plugged in", utf8(dir / "stick" / "receipts.prn"), "saved"},
      {"the settings file", utf8(config / "settings.json"),
       neither(utf8(config / "settings.json"))},
      {"a file without the extension", utf8(dir / "receipts.txt"),
       neither(utf8(dir / "receipts.txt"))},
      {"a file for receipts among the settings", utf8(config / "receipts.bin"),
       own(utf8(config / "receipts.bin"), config)},
      {"a file for receipts among the backups", utf8(data / "backups" / "receipts.bin"),
       own(utf8(data / "backups" / "receipts.bin"), data)},
      {"a file of something else", utf8(dir / "firmware.bin"), foreign(utf8(dir / "firmware.bin"))},
      {"a folder", utf8(dir / "folder.bin"), foreign(utf8(dir / "folder.bin"))},
#ifdef _WIN32
      {"a port", "COM3", "saved"},
      {"a port in the device space", "\\\\.\\COM12", "saved"},
#else
      {"a FIFO", fifo.path(), "saved"},
      {"a USB printer not plugged in", "/dev/usb/lp9", "saved"},
      {"a serial port", "/dev/ttyS0", "saved"},
      {"a Windows port", "COM3",
       "the receipt printer COM3 is a Windows port: on Linux, name its device, such as "
       "/dev/ttyS0 or /dev/usb/lp0 [printer_windows_port printer=COM3]"},
      {"a file of the system", "/etc/passwd", neither("/etc/passwd")},
      {"a device that is no printer", "/dev/null", neither("/dev/null")},
      {"a disk", "/dev/sda", neither("/dev/sda")},
      {"a link named for receipts to the settings", utf8(dir / "settings-link.bin"),
       neither(utf8(dir / "settings-link.bin"))},
      {"a linked folder that is the settings'", utf8(dir / "shortcut" / "receipts.bin"),
       own(utf8(dir / "shortcut" / "receipts.bin"), config)},
      {"a second name of a file of the store's folder", utf8(dir / "second-name.bin"),
       foreign(utf8(dir / "second-name.bin"))},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // outcome() says "printed" for a save that throws nothing, hence the swap for "saved".
    EXPECT_EQ(outcome([&] { guarded.SavePrinterSettings({.receipt_printer = c.printer}); }),
              c.outcome == "saved" ? "printed" : c.outcome);
    if (c.outcome == "saved") {
      EXPECT_EQ(guarded.GetPrinterSettings().receipt_printer, c.printer);
    }
  }
  // Checking a path only looks at it: the foreign file keeps its bytes, and a new file is not
  // created until a receipt is printed.
  EXPECT_EQ(file_bytes(dir / "firmware.bin"), "MZ\x90");
  EXPECT_FALSE(fs::exists(dir / "new receipts.bin")) << "saving made the file";
}

// settings.json edited by hand, or the file swapped after it was saved: each job checks
// the path again, and what it refuses it leaves as it was.
TEST_F(Printing, APrinterPathIsCheckedAgainBeforeEachJob) {
  const fs::path config = dir / "config";
  const fs::path settings = config / "settings.json";
  const fs::path receipts = dir / "receipts.bin";
  // The path is good when it is saved and a first job goes through, so the refusal below can only
  // come from a check made at the job.
  use_printer(utf8(receipts));
  printer.OpenDrawer();
  ASSERT_EQ(testing::read_escpos(file_bytes(receipts)).drawer_pulses, 1);

  const std::string kept = "the shop's notes";
  // Opening without append mode empties the file first, so the receipts are gone and only the
  // notes are left.
  std::ofstream(receipts, std::ios::binary) << kept;
  EXPECT_EQ(outcome([&] { printer.OpenDrawer(); }),
            "the receipt printer " + utf8(receipts) +
                " is a file that holds something else than receipts, which is left as it is "
                "[printer_foreign_file printer=" +
                utf8(receipts) + "]");
  EXPECT_EQ(file_bytes(receipts), kept);

  // Written past SavePrinterSettings, which would refuse this path. The path goes through Json so
  // that quotes and the backslashes of Windows are escaped.
  std::ofstream(settings) << R"({"passphrase": "0123abcd", "receipt_printer": )"
                          << Json(utf8(settings)).dump() << "}";
  const std::string before = file_bytes(settings);
  EXPECT_EQ(outcome([&] { printer.PrintImage(drawing(576, 10).image(), {}); }),
            "the receipt printer " + utf8(settings) +
                " is neither a printer's device nor a file for receipts, whose name ends in .bin "
                "or .prn [printer_not_printer printer=" +
                utf8(settings) + "]");
  EXPECT_EQ(file_bytes(settings), before);
#ifndef _WIN32
  // The file has to go first: it still holds the notes, and saving its path would be refused. The
  // path is saved while nothing is there, and only then does the link take its place.
  fs::remove(receipts);
  use_printer(utf8(receipts));
  fs::create_symlink(settings, receipts);
  EXPECT_EQ(outcome([&] { printer.OpenDrawer(); }),
            "the receipt printer " + utf8(receipts) +
                " is neither a printer's device nor a file for receipts, whose name ends in .bin "
                "or .prn [printer_not_printer printer=" +
                utf8(receipts) + "]");
  // The passphrase is still readable after a job aimed at the link, and it also outlived the save
  // above, which was given only the printer and its width.
  EXPECT_EQ(load_settings(config).passphrase, "0123abcd");
#endif
}

#ifndef _WIN32
TEST_F(Printing, AFolderThatTakesNoFilesSaysWhy) {
  const fs::path folder = dir / "locked";
  fs::create_directories(folder);
  // Declared outside the branch so that the mount lasts until the test ends, past the job that has
  // to meet it.
  std::unique_ptr<testing::Mount> read_only;
  std::string reason = "Permission denied";
  // Permission bits do not stop root, so the branch below would prove nothing in a container that
  // runs as root.
  if (::geteuid() == 0) {
    // The owner of every file: only a read-only file system refuses it.
    read_only = testing::Mount::read_only(folder);
    if (!read_only) GTEST_SKIP() << "this process may not mount a folder read-only";
    reason = "Read-only file system";
  } else {
    // Read and execute without write: the folder can still be entered and looked at, and only
    // making a file in it fails.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const std::string path = utf8(folder / "receipts.bin");
  use_printer(path);
  EXPECT_EQ(outcome([&] { printer.OpenDrawer(); }),
            "the receipt printer " + path + " cannot be opened: " + reason +
                " [printer_cannot_open reason=" + reason + " printer=" + path + "]");
}

TEST_F(Printing, APrinterThatStopsTakingBytesFailsTheJobAfterTheLimit) {
  Fifo fifo(dir / "stalled-printer");
  use_printer(fifo.path());
  // Nothing reads at all yet: the open itself fails, it does not wait.
  EXPECT_EQ(outcome([&] { printer.OpenDrawer(); }),
            "the receipt printer " + fifo.path() +
                " cannot be opened: No such device or address [printer_cannot_open reason=No such "
                "device or address printer=" +
                fifo.path() + "]");

  // With a reader present the open succeeds, but nothing empties the pipe, so now the write is
  // what gets stuck.
  fifo.open_reader();
  const Drawing long_receipt = drawing(576, 2000);  // 144 KB, beyond the pipe's 64 KB
  EXPECT_EQ(outcome([&] { printer.PrintImage(long_receipt.image(), {}); }),
            "the printer did not take the receipt within 1 s [printer_timeout seconds=1]");
  // The printer stays stalled: the next job fails the same way, it is not held up by the
  // one before.
  EXPECT_EQ(outcome([&] { printer.PrintImage(long_receipt.image(), {}); }),
            "the printer did not take the receipt within 1 s [printer_timeout seconds=1]");
}

// Writing into a pipe whose reader has gone would end the program with SIGPIPE.
TEST_F(Printing, APrinterThatGoesAwayMidReceiptFailsTheJobNotTheProgram) {
  Fifo fifo(dir / "unplugged-printer");
  use_printer(fifo.path());
  fifo.open_reader();
  std::string said;
  std::thread job(
      [&] { said = outcome([&] { printer.PrintImage(drawing(576, 2000).image(), {}); }); });
  // The order matters. If the reader left before the first byte was written, the job could fail at
  // the open with another text; if it stayed past the limit of 1 s, the job would end with the
  // timeout.
  fifo.wait_for_writer();
  fifo.close_reader();
  // said is written by the job's thread, so it may be read only after the join.
  job.join();
  EXPECT_EQ(said, "the receipt printer " + fifo.path() +
                      " stopped taking bytes: Broken pipe [printer_write_failed reason=Broken pipe "
                      "printer=" +
                      fifo.path() + "]");
}

// libcups reads CUPS_SERVER once a thread, as a bridge worker would: each case runs on a
// thread of its own.
std::string on_a_new_thread(const std::function<std::string()>& call) {
  std::string result;
  // The join comes before the return, so whatever the call holds by reference outlives the thread.
  // An exception that leaves the call would end the program, which is why jobs are wrapped in
  // outcome().
  std::thread([&] { result = call(); }).join();
  return result;
}

TEST_F(Printing, APrinterOfThePrintServiceTakesTheReceiptAsOneRawJob) {
  // The second argument names the queue that takes a document and never answers. The queues are
  // given out of order on purpose: ListPrinters is expected to return them sorted.
  testing::IppServer cups({"Office_Laser", "Receipts", "Hung"}, "Hung");
  testing::ScopedEnv env;
  env.set("CUPS_SERVER", cups.address().c_str());
  EXPECT_EQ(on_a_new_thread([&] {
              std::string names;
              for (const auto& name : printer.ListPrinters()) names += name + ";";
              return names;
            }),
            "Hung;Office_Laser;Receipts;");

  use_printer("Receipts", 384);
  const Drawing receipt = drawing(384, 300);
  EXPECT_EQ(on_a_new_thread([&] {
              // cut is left out here and a cut is still expected in the document below, because a
              // job cuts unless told otherwise.
              return outcome([&] { printer.PrintImage(receipt.image(), {.open_drawer = true}); });
            }),
            "printed");
  EXPECT_EQ(on_a_new_thread([&] { return outcome([&] { printer.OpenDrawer(); }); }), "printed");
  const auto documents = cups.documents();
  ASSERT_EQ(documents.size(), 2U);
  for (const auto& document : documents) {
    EXPECT_EQ(document.printer, "Receipts");
    EXPECT_EQ(document.format, "application/vnd.cups-raw");
  }
  const auto printed = testing::read_escpos(documents[0].bytes);
  EXPECT_EQ(printed.bits, receipt.bits);
  EXPECT_TRUE(printed.cut);
  EXPECT_EQ(printed.drawer_pulses, 1);
  const auto pulse = testing::read_escpos(documents[1].bytes);
  EXPECT_EQ(pulse.drawer_pulses, 1);
  EXPECT_EQ(pulse.height, 0);

  use_printer("Kitchen");
  EXPECT_EQ(on_a_new_thread([&] { return outcome([&] { printer.OpenDrawer(); }); }),
            "there is no printer \"Kitchen\" among the system's printers "
            "[printer_not_found printer=Kitchen]");
  // An unknown queue is found out before anything is sent, so the count stays at two.
  EXPECT_EQ(cups.documents().size(), 2U);

  // A scheduler that takes the receipt and never answers holds the job no longer.
  use_printer("Hung");
  EXPECT_EQ(on_a_new_thread(
                [&] { return outcome([&] { printer.PrintImage(drawing(576, 20).image(), {}); }); }),
            "the printer did not take the receipt within 1 s [printer_timeout seconds=1]");
}

// A stopped queue takes a job and holds it: before the job the program asks, and a job
// after which the queue has stopped (out of paper on it) is taken back.
TEST_F(Printing, AStoppedQueueFailsTheReceiptWithItsReason) {
  // One server plays all the faults, each on a queue of its own, so the counts of documents and
  // cancelled jobs below add up over the whole test.
  testing::IppServer cups({"Paused", "Refusing", "Rejects", "Runs_Out", "Finishes"});
  cups.set_state("Paused", {.state = 5, .reasons = {"paused"}, .message = "Paused by Karim"});
  // The reason "none" is a placeholder of the print service and must not reach the shop: the
  // refusal expected below has empty reasons.
  cups.set_state("Refusing", {.state = 3, .reasons = {"none"}, .accepting = false});
  cups.set_state("Rejects", {.refusal = "Unsupported document-format"});
  cups.set_state_after_next_document("Runs_Out", {.state = 5, .reasons = {"media-empty-error"}});
  testing::ScopedEnv env;
  env.set("CUPS_SERVER", cups.address().c_str());
  const auto print_to = [&](const std::string& queue) {
    use_printer(queue);
    return on_a_new_thread([&] { return outcome([&] { printer.OpenDrawer(); }); });
  };
  // The service's message comes first and its reason keywords after it, joined with commas, in the
  // text and in the params alike.
  EXPECT_EQ(print_to("Paused"),
            "the printer \"Paused\" is stopped: Paused by Karim, paused "
            "[printer_stopped reasons=Paused by Karim, paused printer=Paused]");
  EXPECT_EQ(print_to("Refusing"),
            "the printer \"Refusing\" does not accept jobs "
            "[printer_not_accepting reasons= printer=Refusing]");
  // Idle and accepting, but refusing the job itself: the service's own words.
  EXPECT_EQ(print_to("Rejects"),
            "the printer \"Rejects\" refused the receipt: Unsupported document-format "
            "[printer_refused reason=Unsupported document-format printer=Rejects]");
  // None of the three queues so far has taken a document: two were turned down when their state
  // was asked for, and the third refused the job itself.
  EXPECT_TRUE(cups.documents().empty());

  EXPECT_EQ(print_to("Runs_Out"),
            "the printer \"Runs_Out\" is stopped: media-empty-error "
            "[printer_stopped reasons=media-empty-error printer=Runs_Out]");
  EXPECT_EQ(cups.documents().size(), 1U);
  // The document had been handed over before the queue stopped. Taking the job back keeps it from
  // being printed later, on top of the receipt that the shop prints again after seeing the
  // failure.
  EXPECT_EQ(cups.cancelled(), std::vector<std::string>{"Runs_Out"});
  // Stopped once the receipt had printed: it counts as printed.
  cups.set_state_after_next_document("Finishes", {.state = 5, .reasons = {"paused"}}, true);
  EXPECT_EQ(print_to("Finishes"), "printed");
  EXPECT_EQ(cups.cancelled().size(), 1U);
}

TEST_F(Printing, APrinterOfAPrintServiceThatIsNotRunningFailsCleanly) {
  testing::ScopedEnv env;
  // A port on this machine where nothing listens, so the connection is refused at once and the
  // test depends on no real print service.
  env.set("CUPS_SERVER", ("127.0.0.1:" + std::to_string(testing::closed_port())).c_str());
  use_printer("Tallyforge_No_Such_Queue");
  const std::string unreachable =
      "the print service (CUPS) is not running: the receipt printer "
      "\"Tallyforge_No_Such_Queue\" cannot be reached "
      "[printer_service_down printer=Tallyforge_No_Such_Queue]";
  EXPECT_EQ(on_a_new_thread([&] { return outcome([&] { printer.OpenDrawer(); }); }), unreachable);
  EXPECT_EQ(on_a_new_thread(
                [&] { return outcome([&] { printer.PrintImage(drawing(576, 20).image(), {}); }); }),
            unreachable);
  // With the service down, listing the printers gives an empty list instead of an error, unlike
  // printing.
  EXPECT_EQ(on_a_new_thread([&] { return std::to_string(printer.ListPrinters().size()); }), "0");
}
#endif

#ifdef _WIN32
TEST_F(Printing, APrinterTheSpoolerDoesNotKnowIsNamed) {
  use_printer("Tallyforge No Such Printer");
  const std::string missing =
      "there is no printer \"Tallyforge No Such Printer\" among the system's printers "
      "[printer_not_found printer=Tallyforge No Such Printer]";
  // Printing and opening the drawer must give the same words, since both depend on the spooler
  // finding the printer by its name.
  EXPECT_EQ(outcome([&] { printer.PrintImage(drawing(576, 20).image(), {}); }), missing);
  EXPECT_EQ(outcome([&] { printer.OpenDrawer(); }), missing);
  const auto printers = printer.ListPrinters();
  EXPECT_EQ(std::count(printers.begin(), printers.end(), "Tallyforge No Such Printer"), 0);
}

TEST_F(Printing, APortThatIsNotThereCannotBeOpened) {
  use_printer("COM200");
  const std::string said = outcome([&] { printer.OpenDrawer(); });
  // The first 44 characters end at the colon: 20 for "the receipt printer ", 6 for COM200 and 18
  // for the rest. The reason after them is in the system's language, so only the text around it is
  // compared.
  EXPECT_EQ(said.substr(0, 44), "the receipt printer COM200 cannot be opened:") << said;
  EXPECT_NE(said.find(" [printer_cannot_open reason="), std::string::npos) << said;
  EXPECT_TRUE(said.ends_with(" printer=COM200]")) << said;
}

// A pipe whose server never reads stands for a printer that stops taking bytes.
TEST_F(Printing, APrinterThatStopsTakingBytesFailsTheJobAfterTheLimit) {
  // The process id keeps two runs of the tests at the same time from asking for the same pipe.
  const std::wstring name =
      L"\\\\.\\pipe\\tallyforge-stalled-" + std::to_wstring(GetCurrentProcessId());
  // The buffer asked for is 4096 bytes, far below the 144,000 of the receipt. Nothing reads from
  // the handle, so the job has to run into its limit.
  const HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  use_printer(utf8(fs::path(name)));
  EXPECT_EQ(outcome([&] { printer.PrintImage(drawing(576, 2000).image(), {}); }),
            "the printer did not take the receipt within 1 s [printer_timeout seconds=1]");
  CloseHandle(pipe);
}
#endif

TEST(QueueState, AStoppedOrRefusingQueueIsAFaultWithItsReasons) {
  using printing::QueueState;
  struct Case {
    const char* name;
    QueueState state;
    std::string fault;  // its text, then its code and params; empty for none
  };
  // A default state is idle and accepting. Reasons alone make no fault: low paper on a queue that
  // still runs is passed over, and the same kind of keyword is reported once the queue has
  // stopped.
  const Case cases[] = {
      {"idle", {}, ""},
      {"printing, paper low", {.reasons = {"media-low-warning"}}, ""},
      {"stopped without a word",
       {.stopped = true, .reasons = {"none"}},
       "the printer \"Receipts\" is stopped [printer_stopped reasons= printer=Receipts]"},
      {"paused and out of paper",
       {.stopped = true, .reasons = {"paused", "media-empty-error"}},
       "the printer \"Receipts\" is stopped: paused, media-empty-error "
       "[printer_stopped reasons=paused, media-empty-error printer=Receipts]"},
      {"the service's own sentence first",
       {.stopped = true, .reasons = {"paused"}, .message = "Paused"},
       "the printer \"Receipts\" is stopped: Paused, paused "
       "[printer_stopped reasons=Paused, paused printer=Receipts]"},
      {"refusing jobs",
       {.accepting = false},
       "the printer \"Receipts\" does not accept jobs "
       "[printer_not_accepting reasons= printer=Receipts]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fault = printing::queue_fault("Receipts", c.state);
    EXPECT_EQ(fault ? fault->text + " [" + testing::coded(fault->code, fault->params) + "]" : "",
              c.fault);
  }
}

class PrintingBridge : public testing::AppTest {};

TEST_F(PrintingBridge, ThePageSavesItsSettingsPrintsAndOpensTheDrawer) {
  EXPECT_EQ(call("GetPrinterSettings", "[]"),
            R"({"receipt_printer":"","receipt_width":576,"print_receipts":"off",)"
            R"("open_drawer":false,"receipt_header":[],"receipt_footer":[]})");

  // Beside the config folder, not in it: a file in there would be refused as the program's own.
  const fs::path file = config_dir().parent_path() / "receipts.bin";
  // The leading space stands for a slip in typing. The stored name comes back without it, which is
  // why the expected value is replaced before the comparison.
  Json settings = {{"receipt_printer", " " + utf8(file)},
                   {"receipt_width", 384},
                   {"print_receipts", "always"},
                   {"open_drawer", true},
                   {"receipt_header", Json::array({"Épicerie Bensaïd", "بقالة بن سعيد"})},
                   {"receipt_footer", Json::array({"Merci de votre visite"})}};
  const std::string stored = call("SavePrinterSettings", Json::array({settings}).dump());
  settings["receipt_printer"] = utf8(file);
  EXPECT_EQ(Json::parse(stored), settings);
  // Compared as text, so saving and reading must answer with the very same JSON, down to the order
  // of the keys.
  EXPECT_EQ(call("GetPrinterSettings", "[]"), stored);

  const Drawing receipt = drawing(384, 150);
  const Json image = {{"width", 384}, {"height", 150}, {"data", base64(receipt.bits)}};
  EXPECT_EQ(call("PrintImage", Json::array({image, {{"cut", true}, {"open_drawer", true}}}).dump()),
            "null");
  EXPECT_EQ(call("OpenDrawer", "[]"), "null");
  const auto printed = testing::read_escpos(file_bytes(file));
  EXPECT_EQ(printed.bits, receipt.bits);
  EXPECT_EQ(printed.row_bytes, 48);
  EXPECT_TRUE(printed.cut);
  // One pulse came with the receipt and one from OpenDrawer, both kept in the same file.
  EXPECT_EQ(printed.drawer_pulses, 2);
}

// The plain door gives the text; the page's gives the code and values beside it.
TEST_F(PrintingBridge, FailuresReachThePageWithTheirTextAndCode) {
  // 72 zero bytes are exactly one row of 576 dots, so the image is good and the call fails for the
  // missing printer alone.
  const std::string image =
      R"({"width":576,"height":1,"data":")" + base64(std::vector<std::uint8_t>(72)) + R"("})";
  EXPECT_EQ(call("PrintImage", "[" + image + R"(,{"cut":true,"open_drawer":false}])"),
            "error: no receipt printer is set");
  // 500 lies between 128 and 832 but is not a multiple of 8, and a row must fill whole bytes.
  EXPECT_EQ(call("SavePrinterSettings", R"([{"receipt_width":500}])"),
            "error: the receipt width must be a multiple of 8 from 128 to 832 dots, not 500");
  EXPECT_EQ(refusal("SavePrinterSettings", R"([{"receipt_width":500}])"),
            "receipt_width_out_of_range narrowest=128 widest=832 width=500");
  EXPECT_EQ(call("SavePrinterSettings", R"([{"receipt_width":"576"}])"),
            "error: SavePrinterSettings: argument 1 (settings) does not fit: receipt_width: "
            "expected an integer, got string");
  EXPECT_EQ(call("PrintImage", "[" + image + "]"), "error: PrintImage takes 2 arguments, got 1");
  EXPECT_EQ(refusal("PrintImage", "[" + image + "]"), "bad_call");
  EXPECT_EQ(refusal("OpenDrawer", "[]"), "printer_not_set");
  EXPECT_EQ(call("OpenDrawer", "[1]"), "error: OpenDrawer takes 0 arguments, got 1");
#ifndef _WIN32
  Fifo fifo(config_dir().parent_path() / "stalled-printer");
  fifo.open_reader();
  // A successful save answers with the settings, which begin with these 19 characters; a refusal
  // would begin with "error: ". The width is left out and stays at 576, as the image below needs.
  ASSERT_EQ(call("SavePrinterSettings", R"([{"receipt_printer":")" + fifo.path() + R"("}])")
                .substr(0, 19),
            R"({"receipt_printer":)");
  const std::string long_image =
      R"({"width":576,"height":2000,"data":")" + base64(drawing(576, 2000).bits) + R"("})";
  EXPECT_EQ(call("PrintImage", "[" + long_image + R"(,{"cut":true,"open_drawer":false}])"),
            "error: the printer did not take the receipt within 1 s");
  // A drawer pulse is only a few bytes, yet it times out as well: the receipt before it filled the
  // pipe, and nothing has read it since.
  EXPECT_EQ(refusal("OpenDrawer", "[]"), "printer_timeout seconds=1");
#endif
}

// The page's settings screens on a settings.json broken while the program runs (here by a
// receipt appended to it): they open on what the program last read, and saving keeps the
// broken file aside and writes it again, passphrase and all.
TEST_F(PrintingBridge, ABrokenSettingsFileStillOpensAndSavesTheSettingsScreens) {
  const fs::path file = config_dir() / "settings.json";
  fs::create_directories(config_dir());
  std::ofstream(file) << R"({"passphrase": "0123abcd", "receipt_width": 384, "scale_labels": )"
                      << R"(["21IIIIIWWWWWC"], "default_min_stock": 3})";
  // Reads the file while it is still good. The answers after the damage come from the last good
  // reading, so this must come before the append.
  ASSERT_EQ(load_settings(config_dir()).passphrase, "0123abcd");
  // Append mode leaves valid JSON with printer bytes behind it, as if the settings file had been
  // used as the printer. The file as a whole no longer parses, although the start of it looks
  // right.
  std::ofstream(file, std::ios::app | std::ios::binary)
      << printing::receipt_bytes({8, 1, {0xFF}}, {});
  const std::string broken = file_bytes(file);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Json::parse(call("GetPrinterSettings", "[]"))["receipt_width"], 384);
  EXPECT_EQ(call("GetScaleLabels", "[]"), R"([{"pattern":"21IIIIIWWWWWC","price_decimals":0}])");
  EXPECT_EQ(call("GetDefaultMinStock", "[]"), "3");
  const std::string reported = ::testing::internal::GetCapturedStderr();
  // Three calls met the broken file and one line was written: the damage is reported once, not at
  // each read.
  EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
  EXPECT_NE(reported.find(file.string() + " is not a JSON object"), std::string::npos) << reported;

  const std::string printer = utf8(config_dir().parent_path() / "receipts.bin");
  EXPECT_EQ(
      Json::parse(call("SavePrinterSettings",
                       Json::array({{{"receipt_printer", printer}}}).dump()))["receipt_printer"],
      printer);
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(config_dir())) {
    // The copy is found by the start of its name; of the 15 characters that follow, only the
    // number is checked.
    if (entry.path().filename().string().starts_with("settings.json.broken-")) {
      aside.push_back(entry.path());
    }
  }
  ASSERT_EQ(aside.size(), 1U);
  EXPECT_EQ(aside[0].filename().string().size(), std::string("settings.json.broken-").size() + 15);
  // Kept byte for byte, the receipt at its end included, so what was in it can still be recovered
  // by hand.
  EXPECT_EQ(file_bytes(aside[0]), broken);
  EXPECT_EQ(load_settings(config_dir()).passphrase, "0123abcd");
  // The save named only the printer, so the scale labels must have been carried over from the last
  // good reading into the new file.
  EXPECT_EQ(call("GetScaleLabels", "[]"), R"([{"pattern":"21IIIIIWWWWWC","price_decimals":0}])");
  EXPECT_EQ(Json::parse(call("GetPrinterSettings", "[]"))["receipt_printer"], printer);
}

#ifndef _WIN32
// Answers of calls made as the page makes them, gathered as they come.
class Answers {
 public:
  // The callback holds a pointer to this object and may run on a bridge's worker, so the object
  // must outlive the calls. In the test below it is declared before the bridge and so destroyed
  // after it.
  std::function<void(CallResult)> collect() {
    return [this](const CallResult& result) {
      const std::lock_guard lock(mutex_);
      results_.push_back(result);
      arrived_.notify_all();
    };
  }
  // Waits without a limit and returns a copy of what has come so far, in order of arrival, which
  // may be more than count. The copy can be read without the lock while further answers come in.
  std::vector<CallResult> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return results_.size() >= count; });
    return results_;
  }
  std::size_t count() {
    const std::lock_guard lock(mutex_);
    return results_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<CallResult> results_;
};

// Eight receipts to a printer that never reads: four take the printer's lane (one
// writing, three waiting their turn) and four more are refused at once; a sale meanwhile
// finds the bridge's workers free, and is answered while the receipts are still stuck.
TEST_F(PrintingBridge, EightPrintsStuckOnAPrinterLeaveTheWorkersToASale) {
  Fifo fifo(config_dir().parent_path() / "stalled-printer");
  fifo.open_reader();
  // A limit far beyond the test's: the receipts stay stuck until the reader goes.
  printing::ReceiptPrinter stalled(config_dir(), std::chrono::hours(1));
  ScaleLabelSettings labels(config_dir());
  StockSettings stock(config_dir());
  Answers prints;
  Bridge bridge(app_operations(app(), stalled, labels, stock));
  stalled.SavePrinterSettings({.receipt_printer = fifo.path()});
  const Json image = {{"width", 576}, {"height", 2000}, {"data", base64(drawing(576, 2000).bits)}};

  for (int i = 0; i < 8; ++i) {
    bridge.call_async("PrintImage", Json::array({image, {{"cut", true}, {"open_drawer", false}}}),
                      prints.collect());
  }
  // The first four answers must be the refusals, because a job that got a place cannot answer
  // while the FIFO is stuck.
  for (const auto& refused : prints.wait_for(4)) {
    EXPECT_EQ(refused.text,
              "the receipt printer already has 4 jobs under way: this one was not sent; try "
              "again once they are done");
    EXPECT_EQ(testing::coded(refused.code, refused.params), "printer_busy count=4");
  }
  // Makes sure that one job is really writing before the reader goes. Otherwise all four could
  // fail at the open, and the broken pipe expected at the end would be missing.
  fifo.wait_for_writer();

  std::promise<CallResult> sale;
  bridge.call_async("ProcessSale",
                    Json::parse(R"([[{"product_id": -1, "name": "Custom", "quantity": 1,)"
                                R"( "cost_price": 0, "sell_price": 200}], 0])"),
                    [&](const CallResult& result) { sale.set_value(result); });
  // Blocks until the sale is answered; if the stuck receipts held all the workers, the test would
  // hang here.
  const CallResult sold = sale.get_future().get();
  EXPECT_TRUE(sold.ok) << sold.text;
  EXPECT_EQ(prints.count(), 4U) << "a stuck receipt answered before the sale";

  // The job that is writing gets a broken pipe. The three behind it then take their turns on a
  // FIFO without a reader and fail at the open, which ends the wait without using up the hour.
  fifo.close_reader();
  std::vector<std::string> failed;
  for (const auto& answer : prints.wait_for(8)) failed.push_back(answer.text);
  // The four refusals arrived first, so they are the first four entries; the rest are the jobs
  // that had a place.
  failed.erase(failed.begin(), failed.begin() + 4);
  // The order in which the last four answer is not fixed. Sorted, "cannot be opened" comes before
  // "stopped taking bytes", which gives the order of the expected list.
  std::sort(failed.begin(), failed.end());
  const std::string cannot_open =
      "the receipt printer " + fifo.path() + " cannot be opened: No such device or address";
  EXPECT_EQ(failed, (std::vector<std::string>{cannot_open, cannot_open, cannot_open,
                                              "the receipt printer " + fifo.path() +
                                                  " stopped taking bytes: Broken pipe"}));
}
#endif

}  // namespace
}  // namespace tallyforge
