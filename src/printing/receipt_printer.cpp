/*
 * Carries a receipt or a drawer pulse to the printer named in the settings. A job starts its
 * deadline, reads the settings afresh and builds its bytes before it asks send for the turn, so a
 * receipt refused for its size or data holds up no other job. send lets one job through at a time,
 * then writes to a path or to a print queue, depending on the form of the printer's name.
 */
#include "printing/receipt_printer.hpp"

#include "printing/device_output.hpp"
#include "printing/packbits.hpp"
#include "printing/print_queue.hpp"
#include "printing/printer_path.hpp"
#include "text/base64.hpp"

namespace tallyforge::printing {

ReceiptPrinter::ReceiptPrinter(std::filesystem::path config_dir, std::chrono::milliseconds limit,
                               std::vector<std::filesystem::path> own_folders)
    : config_dir_(std::move(config_dir)), limit_(limit), own_folders_(std::move(own_folders)) {
  // Keeps receipts out of the settings folder even when the caller passes no folders. It copies
  // the member, as the parameter was moved from above.
  own_folders_.insert(own_folders_.begin(), config_dir_);
}

PrinterSettings ReceiptPrinter::GetPrinterSettings() { return read_printer_settings(config_dir_); }

PrinterSettings ReceiptPrinter::SavePrinterSettings(const PrinterSettings& settings) {
  PrinterSettings checked = checked_printer_settings(settings);
  if (names_a_path(checked.receipt_printer)) {
    // Called for its exception alone: a refused path leaves the stored settings as they were.
    check_printer_path(checked.receipt_printer, own_folders_);
  }
  return save_printer_settings(config_dir_, checked);
}

std::vector<std::string> ReceiptPrinter::ListPrinters() {
  return system_printers(Deadline(limit_, "the list of printers"));
}

void ReceiptPrinter::PrintImage(const RasterImage& image, const ReceiptJob& job) {
  // Started first, so that decoding and the wait for the turn count against the limit too.
  const Deadline deadline(limit_, "the receipt");
  const PrinterSettings settings = GetPrinterSettings();
  if (settings.receipt_printer.empty()) {
    throw PrintError("printer_not_set", "no receipt printer is set");
  }
  if (image.width != settings.receipt_width) {
    throw PrintError("receipt_width_mismatch",
                     "the receipt is " + std::to_string(image.width) +
                         " dots wide, but the receipt printer's paper takes " +
                         std::to_string(settings.receipt_width),
                     {{"width", std::to_string(image.width)},
                      {"paper", std::to_string(settings.receipt_width)}});
  }
  // Has to come before the casts to int and the size computed below, since the height arrives as a
  // 64-bit number from the page.
  if (image.height < 1 || image.height > kTallestDots) {
    throw PrintError(
        "receipt_height_out_of_range",
        "a receipt is 1 to " + std::to_string(kTallestDots) + " dots tall, not " +
            std::to_string(image.height),
        {{"most", std::to_string(kTallestDots)}, {"height", std::to_string(image.height)}});
  }
  // The page draws and packs the receipt itself: data that does not read as its picture
  // is a call it did not make.
  Raster raster{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  auto bits = decode_base64(image.data);
  if (!bits) throw PrintError("bad_call", "the receipt's data is not base64");
  const auto expected =
      static_cast<std::size_t>(raster.row_bytes()) * static_cast<std::size_t>(raster.height);
  if (image.packing) {
    if (*image.packing != "packbits") {
      throw PrintError("bad_call", "the receipt's data is packed as \"" + *image.packing +
                                       "\", which this program does not read");
    }
    bits = unpack_bits(*bits, expected);
    if (!bits) {
      throw PrintError("bad_call", "the receipt's packed data does not unpack to the " +
                                       std::to_string(expected) + " bytes of " +
                                       std::to_string(raster.width) + " by " +
                                       std::to_string(raster.height) + " dots");
    }
  }
  // Applies to packed and plain data alike, so the raster handed to receipt_bytes holds exactly
  // its rows.
  if (bits->size() != expected) {
    throw PrintError("bad_call", "the receipt's data holds " + std::to_string(bits->size()) +
                                     " bytes, where " + std::to_string(raster.width) + " by " +
                                     std::to_string(raster.height) + " dots take " +
                                     std::to_string(expected));
  }
  raster.bits.assign(bits->begin(), bits->end());
  send(settings.receipt_printer, receipt_bytes(raster, job), deadline);
}

void ReceiptPrinter::OpenDrawer() {
  const Deadline deadline(limit_, "the drawer's pulse");
  const PrinterSettings settings = GetPrinterSettings();
  if (settings.receipt_printer.empty()) {
    throw PrintError("printer_not_set", "no receipt printer is set");
  }
  send(settings.receipt_printer, drawer_bytes(), deadline);
}

void ReceiptPrinter::send(const std::string& printer, const std::string& bytes,
                          const Deadline& deadline) {
  {
    std::unique_lock lock(turn_mutex_);
    // Waiting uses up the job's own time: after 10 seconds here, a limit of 15 leaves 5 for the
    // printing.
    if (!turn_free_.wait_until(lock, deadline.at(), [this] { return !busy_; })) deadline.expire();
    // From here busy_ alone holds the turn. The mutex is let go before the printing; if it were
    // kept, waiting jobs would block on it and could not give up at their deadline.
    busy_ = true;
  }
  // The turn passes on however the job ends.
  struct Release {
    ReceiptPrinter& printer;
    // Runs on a normal return and on an exception from the check or the write; otherwise busy_
    // would stay true and later jobs would wait in vain. It is set up only after the turn is
    // taken, so a job that gave up waiting cannot free another's turn.
    ~Release() {
      {
        const std::lock_guard lock(printer.turn_mutex_);
        printer.busy_ = false;
      }
      printer.turn_free_.notify_one();
    }
  } release{*this};
  if (names_a_path(printer)) {
    // Checked again: settings.json may have been edited, or the file replaced, since.
    write_to_path(printer, check_printer_path(printer, own_folders_), bytes, deadline);
  } else {
    write_to_queue(printer, bytes, deadline);
  }
}

}  // namespace tallyforge::printing
