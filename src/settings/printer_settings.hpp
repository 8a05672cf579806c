#pragma once

// The receipt printer's settings: keys of settings.json beside the passphrase, read
// afresh at each use and saved by the page's settings dialog. No environment variable
// overrides them: they are the shop's choices, made in the program.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tallyforge {

struct PrinterSettings {
  // A system printer's name, or a device or file path; empty: no receipt printer.
  std::string receipt_printer;
  std::int64_t receipt_width = 576;    // dots a line: 384 on 58 mm paper, 576 on 80 mm
  std::string print_receipts = "off";  // "off", "ask" or "always"
  bool open_drawer = false;            // pulse the drawer after a sale paid in cash
  std::vector<std::string> receipt_header;
  std::vector<std::string> receipt_footer;

  bool operator==(const PrinterSettings&) const = default;
};

inline constexpr std::int64_t kNarrowestReceipt = 128;
inline constexpr std::int64_t kWidestReceipt = 832;
inline constexpr std::size_t kHeaderLines = 8;
inline constexpr std::size_t kFooterLines = 4;
// Characters, not bytes: an Arabic letter is two bytes of UTF-8 and one character.
inline constexpr std::size_t kLineCharacters = 64;
inline constexpr std::size_t kPrinterNameCharacters = 255;

// The settings as they would be stored: the printer's name without white space around it.
// Throws RefusalError (refusal.hpp), its code and a plain English sentence, for the first
// value out of bounds.
PrinterSettings checked_printer_settings(PrinterSettings settings);

// The printer's settings in config_dir's settings.json; the defaults for the keys it does
// not have. A file that is not JSON reads as this process last read it (settings_file.hpp).
// Throws std::runtime_error naming the file when it cannot be read or holds a value that
// the checks refuse.
PrinterSettings read_printer_settings(const std::filesystem::path& config_dir);

// Checks the settings and writes them into settings.json, keeping every other key of the
// file, durably (synced, then renamed over the old file) before it returns. Returns them
// as stored. A file that is not JSON is kept aside, never written over: it may hold the
// passphrase (settings_file.hpp). Throws RefusalError for a value out of bounds, and
// std::runtime_error when the file cannot be read or written.
PrinterSettings save_printer_settings(const std::filesystem::path& config_dir,
                                      const PrinterSettings& settings);

}  // namespace tallyforge
