#include "printing/receipt_printer.hpp"

#include "printing/device_output.hpp"
#include "printing/print_queue.hpp"
#include "text/base64.hpp"

namespace tallyforge::printing {

PrinterSettings ReceiptPrinter::GetPrinterSettings() { return read_printer_settings(config_dir_); }

PrinterSettings ReceiptPrinter::SavePrinterSettings(const PrinterSettings& settings) {
  return save_printer_settings(config_dir_, settings);
}

std::vector<std::string> ReceiptPrinter::ListPrinters() {
  return system_printers(Deadline(limit_, "the list of printers"));
}

void ReceiptPrinter::PrintImage(const RasterImage& image, const ReceiptJob& job) {
  const Deadline deadline(limit_, "the receipt");
  const PrinterSettings settings = GetPrinterSettings();
  if (settings.receipt_printer.empty()) throw PrintError("no receipt printer is set");
  if (image.width != settings.receipt_width) {
    throw PrintError("the receipt is " + std::to_string(image.width) +
                     " dots wide, but the receipt printer's paper takes " +
                     std::to_string(settings.receipt_width));
  }
  if (image.height < 1 || image.height > kTallestDots) {
    throw PrintError("a receipt is 1 to " + std::to_string(kTallestDots) + " dots tall, not " +
                     std::to_string(image.height));
  }
  Raster raster{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  const auto bits = decode_base64(image.data);
  if (!bits) throw PrintError("the receipt's data is not base64");
  const auto expected =
      static_cast<std::size_t>(raster.row_bytes()) * static_cast<std::size_t>(raster.height);
  if (bits->size() != expected) {
    throw PrintError("the receipt's data holds " + std::to_string(bits->size()) + " bytes, where " +
                     std::to_string(raster.width) + " by " + std::to_string(raster.height) +
                     " dots take " + std::to_string(expected));
  }
  raster.bits.assign(bits->begin(), bits->end());
  send(settings.receipt_printer, receipt_bytes(raster, job), deadline);
}

void ReceiptPrinter::OpenDrawer() {
  const Deadline deadline(limit_, "the drawer's pulse");
  const PrinterSettings settings = GetPrinterSettings();
  if (settings.receipt_printer.empty()) throw PrintError("no receipt printer is set");
  send(settings.receipt_printer, drawer_bytes(), deadline);
}

void ReceiptPrinter::send(const std::string& printer, const std::string& bytes,
                          const Deadline& deadline) {
  std::unique_lock turn(turn_, std::defer_lock);
  if (!turn.try_lock_until(deadline.at())) deadline.expire();
  if (names_a_path(printer)) {
    write_to_path(printer, bytes, deadline);
  } else {
    write_to_queue(printer, bytes, deadline);
  }
}

}  // namespace tallyforge::printing
