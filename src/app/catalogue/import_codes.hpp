#pragma once

// The codes that an import's refused rows and notes carry, all of them, with the names of
// the values each one's sentence names: the page turns each into a message of its own
// (frontend/src/lib/importReasons.ts, whose test reads these lists), and the import's
// test checks that the rows send no other code, and each code with these values.

#include <array>
#include <string_view>

namespace tallyforge {

struct RowCode {
  std::string_view code;
  std::string_view params;  // the values' names, in their order, separated by spaces
};

inline constexpr auto kRowRefusalCodes = std::to_array<RowCode>({
    {"barcode_not_digits", "text"},
    {"barcode_check", "code"},
    {"barcode_length", "code count"},
    {"barcode_repeated", "code row"},
    {"not_amount", "field text"},
    {"negative", "field"},
    {"too_large", "field"},
    {"not_flag", "text"},
    {"name_required", ""},
    {"name_long", "most"},
    {"name_shared", "name count"},
    {"name_repeated", "name row"},
    {"pack_counts", "codes quantities"},
    {"pack_no_code", "text"},
    {"pack_no_quantity", "code"},
    {"pack_quantity", "code least most text"},
    {"pack_barcode_not_digits", "text"},
    {"pack_barcode_check", "code"},
    {"pack_barcode_length", "code count"},
    {"pack_unit_code", "code"},
    {"pack_taken", "code"},
    {"pack_repeated", "code row"},
});

inline constexpr auto kRowNoteCodes = std::to_array<RowCode>({
    {"zero_restored", "code"},
});

}  // namespace tallyforge
