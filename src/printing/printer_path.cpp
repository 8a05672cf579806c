#include "printing/printer_path.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>

#include "printing/device_output.hpp"

namespace tallyforge::printing {
namespace {

namespace fs = std::filesystem;

// Windows does not tell names apart by case: C:\Users and c:\users are one folder.
#ifdef _WIN32
constexpr bool kNamesIgnoreCase = true;
#else
constexpr bool kNamesIgnoreCase = false;
#endif

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string folded(std::string text) { return kNamesIgnoreCase ? lower(std::move(text)) : text; }

fs::path from_utf8(const std::string& text) { return {std::u8string(text.begin(), text.end())}; }

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// The path with every link followed as far as it exists; as written when even that fails
// (a folder that may not be listed).
fs::path real_path(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : real;
}

bool within(const fs::path& path, const fs::path& folder) {
  auto part = path.begin();
  for (const auto& name : folder) {
    if (name.empty()) continue;  // the trailing separator of "dir/"
    if (part == path.end() || folded(utf8(*part)) != folded(utf8(name))) return false;
    ++part;
  }
  return true;
}

bool has_receipt_extension(const fs::path& path) {
  const std::string extension = lower(utf8(path.extension()));
  return extension == ".bin" || extension == ".prn";
}

// The printer's name goes last among the params, and comes as the shop typed it.
[[noreturn]] void refuse(RefusalCode code, const std::string& printer, const std::string& why,
                         RefusalParams params = {}) {
  params.emplace_back("printer", printer);
  throw PrintError(code, "the receipt printer " + printer + why, std::move(params));
}

}  // namespace

bool starts_as_receipts(std::string_view first_bytes) {
  return first_bytes.empty() || first_bytes.starts_with("\x1B@");
}

void refuse_foreign_file(const std::string& printer) {
  refuse("printer_foreign_file", printer,
         " is a file that holds something else than receipts, which is left as it is");
}

PrinterPath check_printer_path(const std::string& printer,
                               const std::vector<fs::path>& own_folders) {
  // Known by its name alone, before anything is asked of the path: on Windows even
  // looking a port up opens it.
  if (is_printer_device(printer)) return {PrinterPath::Kind::device, from_utf8(printer)};
  const fs::path real = real_path(from_utf8(printer));
  std::error_code error;
  const fs::file_status status = fs::status(real, error);
  if (status.type() == fs::file_type::fifo) return {PrinterPath::Kind::device, real};
  if (!has_receipt_extension(real)) {
    refuse("printer_not_printer", printer,
           " is neither a printer's device nor a file for receipts, whose name ends in .bin or "
           ".prn");
  }
  for (const auto& folder : own_folders) {
    if (!folder.empty() && within(real, real_path(folder))) {
      refuse("printer_own_folder", printer,
             " is in the program's own folder " + utf8(folder) +
                 ": choose a folder of its own for the receipts",
             {{"folder", utf8(folder)}});
    }
  }
  if (fs::exists(status)) {
    // A second name of a file is how a receipt could reach a file of the program's
    // folders, whatever it holds.
    if (status.type() != fs::file_type::regular || fs::hard_link_count(real, error) != 1) {
      refuse_foreign_file(printer);
    }
    std::array<char, 2> first{};
    std::ifstream in(real, std::ios::binary);
    in.read(first.data(), first.size());
    if (!in && !in.eof()) refuse_foreign_file(printer);
    if (!starts_as_receipts({first.data(), static_cast<std::size_t>(in.gcount())})) {
      refuse_foreign_file(printer);
    }
  }
  return {PrinterPath::Kind::receipt_file, real};
}

}  // namespace tallyforge::printing
