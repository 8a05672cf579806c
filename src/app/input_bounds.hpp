#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/operation_error.hpp"

namespace tallyforge {

// How long the texts the store keeps may be, in characters: a name fits a receipt line
// and a screen, a reason or note a few sentences. Without a bound one call could store
// megabytes that every screen and backup then carries.
inline constexpr std::size_t kMostNameChars = 200;
inline constexpr std::size_t kMostNoteChars = 500;
inline constexpr std::size_t kMostSaleIdChars = 64;

// Characters of UTF-8 text: the bytes that do not continue a character.
inline std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1 : 0;
  return count;
}

// "<what> is longer than <most> characters", the store left as it was; the code names
// the same text for the page.
inline void require_at_most(std::string_view text, std::size_t most, RefusalCode code,
                            std::string_view what) {
  if (characters(text) > most) {
    throw OperationError(
        code, std::string(what) + " is longer than " + std::to_string(most) + " characters",
        {{"most", std::to_string(most)}});
  }
}

// A quantity of goods that moves: a finite number above 0. Taking goods back is a return,
// never a sale of less than nothing.
inline void require_positive_quantity(double quantity) {
  if (!std::isfinite(quantity) || quantity <= 0) {
    throw OperationError("quantity_not_positive", "a quantity must be greater than 0");
  }
}

}  // namespace tallyforge
