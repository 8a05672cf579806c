#pragma once

// PackBits, the run-length code of TIFF and Apple's MacPaint: a receipt is mostly white,
// and its bits cross the bridge at a fifth of their size or less. Each run starts with a
// count byte n: 0 to 127 copies the next n + 1 bytes; 129 to 255 repeats the next byte
// 257 - n times; 128 is no run at all.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallyforge::printing {

// The bytes `packed` stands for, when they are exactly `size` bytes; nothing for a run
// cut short or for more or fewer bytes, which stops unpacking as soon as it shows.
std::optional<std::string> unpack_bits(std::string_view packed, std::size_t size);

}  // namespace tallyforge::printing
