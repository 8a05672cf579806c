#pragma once

// The page's operations on the receipt printer. The page draws the receipt and reduces it
// to one bit a dot; this checks it against the printer's settings, wraps it in ESC/POS
// and sends it to the printer that settings.json names at the time of the call.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "printing/escpos.hpp"
#include "printing/print_error.hpp"
#include "settings/printer_settings.hpp"

namespace tallyforge::printing {

// A receipt as the page sends it: the rows of a Raster, in base64; packed with PackBits
// first when `packing` says "packbits".
struct RasterImage {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::string data;
  std::optional<std::string> packing;
};

// How long a job may take. A USB printer out of paper can stop taking bytes for ever,
// and the bridge worker that waits on it is one of a few.
inline constexpr std::chrono::milliseconds kPrintLimit{15000};

class ReceiptPrinter {
 public:
  // own_folders: the program's folders besides config_dir (the store's with its backups, a
  // second backup folder, the caches), where no receipt may be written.
  explicit ReceiptPrinter(std::filesystem::path config_dir,
                          std::chrono::milliseconds limit = kPrintLimit,
                          std::vector<std::filesystem::path> own_folders = {});

  PrinterSettings GetPrinterSettings();
  // Returns the settings as stored: checked, the printer's name trimmed. A path that may
  // not be the printer (printer_path.hpp) is refused with the reason.
  PrinterSettings SavePrinterSettings(const PrinterSettings& settings);
  std::vector<std::string> ListPrinters();
  // The image must be as wide as the settings' receipt_width. Throws with the reason
  // when nothing or only a part reached the printer within the limit.
  void PrintImage(const RasterImage& image, const ReceiptJob& job);
  // Only the drawer's pulse.
  void OpenDrawer();

 private:
  void send(const std::string& printer, const std::string& bytes, const Deadline& deadline);

  std::filesystem::path config_dir_;
  std::chrono::milliseconds limit_;
  // config_dir_ first.
  std::vector<std::filesystem::path> own_folders_;
  // One job at a time: two receipts written at once would mix their bands on the paper.
  // (A flag under a mutex, not a timed mutex: ThreadSanitizer cannot follow the latter.)
  std::mutex turn_mutex_;
  std::condition_variable turn_free_;
  bool busy_ = false;
};

}  // namespace tallyforge::printing
