#include "printing/escpos.hpp"

#include <algorithm>
#include <stdexcept>

namespace tallyforge::printing {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;

void append_le16(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void append_drawer_pulse(std::string& out) {
  // ESC p: pin 2, on 50 ms, off 500 ms (in 2 ms units), what drawers expect.
  out += {kEsc, 'p', 0x00, 0x19, static_cast<char>(0xFA)};
}

}  // namespace

std::string receipt_bytes(const Raster& raster, const ReceiptJob& job) {
  if (raster.width <= 0 || raster.width > kWidestDots) {
    throw std::invalid_argument("a receipt is 1 to " + std::to_string(kWidestDots) + " dots wide");
  }
  if (raster.height <= 0 || raster.height > kTallestDots) {
    throw std::invalid_argument("a receipt is 1 to " + std::to_string(kTallestDots) + " dots tall");
  }
  const auto row_bytes = static_cast<std::size_t>(raster.row_bytes());
  if (raster.bits.size() != row_bytes * static_cast<std::size_t>(raster.height)) {
    throw std::invalid_argument("the receipt's bits do not match its width and height");
  }

  std::string out{kEsc, '@'};  // initialise: no mode left over from another program
  if (job.open_drawer) append_drawer_pulse(out);
  for (int top = 0; top < raster.height; top += kBandRows) {
    const int rows = std::min(kBandRows, raster.height - top);
    out += {kGs, 'v', '0', 0x00};  // GS v 0, normal density
    append_le16(out, static_cast<int>(row_bytes));
    append_le16(out, rows);
    const auto* first = raster.bits.data() + static_cast<std::size_t>(top) * row_bytes;
    out.append(reinterpret_cast<const char*>(first), row_bytes * static_cast<std::size_t>(rows));
  }
  if (job.cut) {
    // GS V 66 n: feed the paper past the cutter, then cut, leaving a small tab.
    out += {kGs, 'V', 66, 0x00};
  } else {
    out += {kEsc, 'd', 0x04};  // feed four lines so the receipt clears the tear bar
  }
  return out;
}

std::string drawer_bytes() {
  std::string out{kEsc, '@'};
  append_drawer_pulse(out);
  return out;
}

}  // namespace tallyforge::printing
