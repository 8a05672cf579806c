/*
 * Checks, reads and saves the receipt printer's settings, which share settings.json with keys that
 * belong to others. Reading starts from the defaults, lays the file's keys over them and then runs
 * the same checks as saving, so a file edited by hand meets the same bounds as the page. Saving
 * runs the checks first and turns to the file only when they pass. A value out of bounds leaves
 * the checks as a RefusalError with a code; on the reading side it becomes a std::runtime_error
 * that names the file.
 */
#include "settings/printer_settings.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "refusal.hpp"
#include "settings/settings.hpp"
#include "settings/settings_file.hpp"
#include "text/trim.hpp"

namespace tallyforge {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// checked_printer_settings compares these with a std::string, so by text and not by pointer. Case
// counts: "Ask" is refused.
constexpr std::array kPrintReceipts{"off", "ask", "always"};

// The texts come from JSON, whose parser has already refused bytes that are not UTF-8.
std::size_t characters(std::string_view text) {
  // In UTF-8 a byte of the form 10xxxxxx continues a character, so counting the other bytes counts
  // characters. The euro sign, 0xE2 0x82 0xAC, gives 1: its first byte masks to 0xC0, the other
  // two to 0x80.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, a byte of 0x80 or more is negative and would count as less than 0x20.
    // The cast keeps a letter such as é (0xC3 0xA9) from being refused as a control character.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// The header's or the footer's lines, each refused with its part's own code.
struct Part {
  const char* name;
  std::size_t most;
  RefusalCode too_many_lines;
  RefusalCode control_character;
  RefusalCode line_too_long;
};

constexpr Part kHeader{"header", kHeaderLines, "receipt_header_too_many_lines",
                       "receipt_header_line_control_character", "receipt_header_line_too_long"};
constexpr Part kFooter{"footer", kFooterLines, "receipt_footer_too_many_lines",
                       "receipt_footer_line_control_character", "receipt_footer_line_too_long"};

// Stops at the first fault, so one call reports one line even when several are wrong. An empty
// list passes, and so does an empty line.
void check_lines(const std::vector<std::string>& lines, const Part& part) {
  if (lines.size() > part.most) {
    throw RefusalError(
        part.too_many_lines,
        "the receipt " + std::string(part.name) + " has at most " + std::to_string(part.most) +
            " lines, not " + std::to_string(lines.size()),
        {{"most", std::to_string(part.most)}, {"count", std::to_string(lines.size())}});
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    const std::string line = std::string(part.name) + " line " + number;
    if (has_control_character(lines[i])) {
      throw RefusalError(part.control_character,
                         line + " holds a line break or another control character",
                         {{"line", number}});
    }
    if (const std::size_t length = characters(lines[i]); length > kLineCharacters) {
      throw RefusalError(part.line_too_long,
                         line + " has " + std::to_string(length) +
                             " characters; a line holds at most " + std::to_string(kLineCharacters),
                         {{"line", number},
                          {"length", std::to_string(length)},
                          {"most", std::to_string(kLineCharacters)}});
    }
  }
}

// Does not return, so each read_key reaches its conversion only with a value of the right kind.
[[noreturn]] void wrong_kind(const fs::path& file, const char* key, const char* wanted) {
  throw std::runtime_error(file.string() + ": " + key + " is not " + wanted);
}

// The type of out picks the overload, and with it the kind of JSON value the key must hold. An
// absent key leaves out untouched, which is how the defaults of PrinterSettings survive; a key
// that is present but null is refused as the wrong kind.
void read_key(const Json& content, const fs::path& file, const char* key, std::string& out) {
  const auto it = content.find(key);
  if (it == content.end()) return;
  if (!it->is_string()) wrong_kind(file, key, "a text");
  out = it->get<std::string>();
}

void read_key(const Json& content, const fs::path& file, const char* key, std::int64_t& out) {
  const auto it = content.find(key);
  if (it == content.end()) return;
  // A number written with a fraction, such as 576.0, is floating point to the parser and is
  // refused here.
  if (!it->is_number_integer()) wrong_kind(file, key, "a whole number");
  out = it->get<std::int64_t>();
}

void read_key(const Json& content, const fs::path& file, const char* key, bool& out) {
  const auto it = content.find(key);
  if (it == content.end()) return;
  if (!it->is_boolean()) wrong_kind(file, key, "true or false");
  out = it->get<bool>();
}

void read_key(const Json& content, const fs::path& file, const char* key,
              std::vector<std::string>& out) {
  const auto it = content.find(key);
  if (it == content.end()) return;
  // The items are checked before the conversion, so one number among the texts refuses the whole
  // list with a message that names the file and the key. An empty list passes.
  if (!it->is_array() ||
      !std::all_of(it->begin(), it->end(), [](const Json& line) { return line.is_string(); })) {
    wrong_kind(file, key, "a list of texts");
  }
  out = it->get<std::vector<std::string>>();
}

}  // namespace

PrinterSettings checked_printer_settings(PrinterSettings settings) {
  // Trimmed before the checks, so white space around the name does not count towards its length.
  settings.receipt_printer = std::string(trim(settings.receipt_printer));
  if (has_control_character(settings.receipt_printer)) {
    throw RefusalError(
        "printer_name_control_character",
        "the receipt printer's name holds a line break or another control character");
  }
  if (characters(settings.receipt_printer) > kPrinterNameCharacters) {
    throw RefusalError("printer_name_too_long",
                       "the receipt printer's name is longer than " +
                           std::to_string(kPrinterNameCharacters) + " characters",
                       {{"most", std::to_string(kPrinterNameCharacters)}});
  }
  // Both bounds are allowed. 576 passes as 72 times 8; 580 leaves a remainder of 4 and is refused.
  if (settings.receipt_width < kNarrowestReceipt || settings.receipt_width > kWidestReceipt ||
      settings.receipt_width % 8 != 0) {
    throw RefusalError("receipt_width_out_of_range",
                       "the receipt width must be a multiple of 8 from " +
                           std::to_string(kNarrowestReceipt) + " to " +
                           std::to_string(kWidestReceipt) + " dots, not " +
                           std::to_string(settings.receipt_width),
                       {{"narrowest", std::to_string(kNarrowestReceipt)},
                        {"widest", std::to_string(kWidestReceipt)},
                        {"width", std::to_string(settings.receipt_width)}});
  }
  // The page offers only these: another value is a call it did not make.
  if (std::find(kPrintReceipts.begin(), kPrintReceipts.end(), settings.print_receipts) ==
      kPrintReceipts.end()) {
    throw RefusalError("bad_call", R"(print_receipts must be "off", "ask" or "always", not ")" +
                                       settings.print_receipts + "\"");
  }
  check_lines(settings.receipt_header, kHeader);
  check_lines(settings.receipt_footer, kFooter);
  return settings;
}

PrinterSettings read_printer_settings(const fs::path& config_dir) {
  const fs::path file = settings_file(config_dir);
  // When there is no file this is an empty object, and each key below keeps its default.
  const Json content = read_settings_or_last_read(file);
  PrinterSettings settings;
  read_key(content, file, "receipt_printer", settings.receipt_printer);
  read_key(content, file, "receipt_width", settings.receipt_width);
  read_key(content, file, "print_receipts", settings.print_receipts);
  read_key(content, file, "open_drawer", settings.open_drawer);
  read_key(content, file, "receipt_header", settings.receipt_header);
  read_key(content, file, "receipt_footer", settings.receipt_footer);
  // Only the checks need their error turned into one that names the file: the messages of
  // read_key, above, name it already.
  try {
    return checked_printer_settings(std::move(settings));
  } catch (const RefusalError& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}

PrinterSettings save_printer_settings(const fs::path& config_dir, const PrinterSettings& settings) {
  // Checked before the file is touched, so a refusal leaves it as it was.
  PrinterSettings stored = checked_printer_settings(settings);
  const fs::path file = settings_file(config_dir);
  // Written from stored, not from settings, so the file gets the same trimmed name as the caller.
  // Keys still at their defaults are written too, and from then on the file's value is the one
  // read.
  save_settings_keys(file,
                     {{"receipt_printer", stored.receipt_printer},
                      {"receipt_width", stored.receipt_width},
                      {"print_receipts", stored.print_receipts},
                      {"open_drawer", stored.open_drawer},
                      {"receipt_header", stored.receipt_header},
                      {"receipt_footer", stored.receipt_footer}},
                     "the printer's settings");
  return stored;
}

}  // namespace tallyforge
