#pragma once

// A receipt as a thermal printer takes it: the page draws the receipt and reduces it to
// one bit a dot, and this wraps those bits in ESC/POS raster commands. Text is never sent
// as text: the printers' own fonts know neither Arabic joining nor right-to-left order.

#include <cstdint>
#include <string>
#include <vector>

namespace tallyforge::printing {

// Rows of (width + 7) / 8 bytes, top row first; in each byte the highest bit is the
// leftmost dot, and a set bit is a black dot.
struct Raster {
  int width = 0;  // dots
  int height = 0;
  std::vector<std::uint8_t> bits;

  [[nodiscard]] int row_bytes() const { return (width + 7) / 8; }
};

struct ReceiptJob {
  bool cut = true;
  // Pulses the cash drawer plugged into the printer, before the receipt prints.
  bool open_drawer = false;
};

// Rows sent in one raster command: small enough for the buffer of any printer seen in
// shops (a band of 576 dots is 9 KB).
inline constexpr int kBandRows = 128;
// The widest printer roll there is (112 mm at 203 dots an inch is 832 dots).
inline constexpr int kWidestDots = 832;
// A receipt longer than two metres is a mistake, not a sale.
inline constexpr int kTallestDots = 16000;

// The bytes for the printer. Throws std::invalid_argument when the raster's size and its
// bits disagree or it is wider or taller than any receipt.
std::string receipt_bytes(const Raster& raster, const ReceiptJob& job);

// The bytes that only pulse the cash drawer: a cash sale when no receipt is printed.
std::string drawer_bytes();

}  // namespace tallyforge::printing
