/*
 * Pairs each JSON key with a pointer to the member it stands for, in one compile-time list per
 * record type. The key strings are the contract with the page: a member can be renamed in C++
 * without the page noticing, but a changed key must change on both sides.
 */
#pragma once

// The receipt printer's records as the page sends and receives them (records.hpp
// writes and reads them by these keys).

#include <tuple>

#include "app/records.hpp"
#include "printing/receipt_printer.hpp"
#include "settings/printer_settings.hpp"
#include "settings/scale_labels.hpp"

namespace tallyforge {

// A specialization must be declared before the first use of Fields for its type, so code that
// reads or writes these records has to include this header.
template <>
struct Fields<PrinterSettings> {
  static constexpr auto list =
      std::make_tuple(Field{"receipt_printer", &PrinterSettings::receipt_printer},
                      Field{"receipt_width", &PrinterSettings::receipt_width},
                      Field{"print_receipts", &PrinterSettings::print_receipts},
                      Field{"open_drawer", &PrinterSettings::open_drawer},
                      Field{"receipt_header", &PrinterSettings::receipt_header},
                      Field{"receipt_footer", &PrinterSettings::receipt_footer});
};

template <>
struct Fields<printing::RasterImage> {
  // A tuple, unlike an array, can hold pointers to members of different types.
  static constexpr auto list = std::make_tuple(Field{"width", &printing::RasterImage::width},
                                               Field{"height", &printing::RasterImage::height},
                                               Field{"data", &printing::RasterImage::data},
                                               Field{"packing", &printing::RasterImage::packing});
};

// The page's PrintJob.
template <>
struct Fields<printing::ReceiptJob> {
  static constexpr auto list =
      std::make_tuple(Field{"cut", &printing::ReceiptJob::cut},
                      Field{"open_drawer", &printing::ReceiptJob::open_drawer});
};

template <>
struct Fields<ScaleLayout> {
  static constexpr auto list =
      std::make_tuple(Field{"pattern", &ScaleLayout::pattern},
                      Field{"price_decimals", &ScaleLayout::price_decimals});
};

}  // namespace tallyforge
