#pragma once

// Which paths may be the receipt printer. A job appends raster bytes to whatever the path
// names, so a path that named the program's settings, its store or any file of the shop's
// would be broken by the first receipt. Allowed are a printer's device (by its name on
// each system, or a FIFO), and a file for receipts: a name that ends in .bin or .prn,
// outside the program's own folders, either absent or already holding receipts (every
// job starts with ESC @). Checked when the settings are saved and again before each job,
// since the file may have been changed in between.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tallyforge::printing {

struct PrinterPath {
  enum class Kind { device, receipt_file };
  Kind kind;
  // What a job opens: a device as named; a FIFO or a file with its links followed, a file
  // then opened without following a link again.
  std::filesystem::path real;
};

// Throws PrintError with the reason when the path may not be the receipt printer.
// own_folders: the folders of the program's settings, store, backups and caches.
PrinterPath check_printer_path(const std::string& printer,
                               const std::vector<std::filesystem::path>& own_folders);

// Whether a file's first bytes are a receipt's, or it is empty.
bool starts_as_receipts(std::string_view first_bytes);

// The refusal of a file that holds something else than receipts.
[[noreturn]] void refuse_foreign_file(const std::string& printer);

}  // namespace tallyforge::printing
