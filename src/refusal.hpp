#pragma once

// Why the backend will not do what the page asked, in a form the page says in its own
// language: a stable code, the values its message names, and the English text for the
// callers that read text (logs, the command line, the bridge's plain door). Shared by the
// operations (app/operation_error.hpp), the settings' checks (RefusalError itself), the
// receipt printer (printing/print_error.hpp) and the bridge.

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyforge {

// A code the backend sends, with the names of the values its refusals carry, in their
// order, separated by spaces.
struct RefusalKind {
  std::string_view code;
  std::string_view params;
};

// Every code the backend sends. The page has a message for each, which names no other
// values (frontend/src/lib/refusals.ts, whose test reads this list), and its browser test
// triggers each (frontend/e2e/refusals.e2e.ts). A code thrown that is not here does not
// compile.
inline constexpr auto kRefusalCodes = std::to_array<RefusalKind>({
    // The bridge: a call it cannot read (not a call, an unknown operation, arguments that
    // do not fit the operation's parameters).
    {"bad_call", ""},
    // Sales, their undoing, returns and damages.
    {"sale_empty", ""},
    {"sale_price_not_number", ""},
    {"sale_recorded_other_lines", ""},
    {"sale_recorded_other_client", ""},
    {"sale_id_required", ""},
    {"sale_id_too_long", "most"},
    {"sale_not_found", ""},
    {"sale_too_old_to_undo", ""},
    {"line_name_too_long", "most"},
    {"quantity_not_positive", ""},
    {"reason_too_long", "most"},
    // Clients.
    {"name_required", ""},
    {"name_too_long", "most"},
    {"amount_not_positive", ""},
    // The catalogue.
    {"product_not_found", ""},
    {"product_barcode_required", ""},
    {"min_stock_negative", ""},
    {"pack_barcode_required", ""},
    {"pack_quantity_out_of_range", "barcode most"},
    {"barcode_taken", "barcode"},
    {"barcode_is_own_pack", "barcode"},
    // Reports: custom dates and a day to close, as sent, and the shop's first and last days.
    {"invalid_dates", "start end first last"},
    {"invalid_day", "day first last"},
    // The receipt printer's settings (a print_receipts the page does not offer is a
    // bad_call).
    {"printer_name_control_character", ""},
    {"printer_name_too_long", "most"},
    {"receipt_width_out_of_range", "narrowest widest width"},
    {"receipt_header_too_many_lines", "most count"},
    {"receipt_header_line_control_character", "line"},
    {"receipt_header_line_too_long", "line length most"},
    {"receipt_footer_too_many_lines", "most count"},
    {"receipt_footer_line_control_character", "line"},
    {"receipt_footer_line_too_long", "line length most"},
    // The scale label layouts, each named as stored; the default minimum stock is refused
    // as a product's is, min_stock_negative.
    {"scale_layouts_too_many", "most count"},
    {"scale_layout_length", "layout length"},
    {"scale_layout_unknown_character", "layout"},
    {"scale_layout_last_not_check", "layout"},
    {"scale_layout_no_value", "layout"},
    {"scale_layout_value_split", "layout"},
    {"scale_layout_price_check_size", "layout"},
    {"scale_layout_decimals", "layout decimals"},
    // The receipt printer; a reason is the system's own words (an errno's text, the print
    // service's), as are a stopped queue's reasons. A receipt's data that cannot be read
    // is a bad_call.
    {"printer_not_set", ""},
    {"receipt_width_mismatch", "width paper"},
    {"receipt_height_out_of_range", "most height"},
    {"printer_not_printer", "printer"},
    {"printer_own_folder", "folder printer"},
    {"printer_foreign_file", "printer"},
    {"printer_windows_port", "printer"},
    {"printer_cannot_open", "reason printer"},
    {"printer_write_failed", "reason printer"},
    {"printer_service_down", "printer"},
    {"printer_not_found", "printer"},
    {"printer_refused", "reason printer"},
    {"printer_stopped", "reasons printer"},
    {"printer_not_accepting", "reasons printer"},
    {"printer_busy", "count"},
    {"printer_timeout", "seconds"},
});

// The values a refusal's message names, by name, as text: the page puts them into its own
// translation of the code.
using RefusalParams = std::vector<std::pair<std::string, std::string>>;

struct Refusal {
  std::string code;  // empty for a failure that has none: the page shows its text
  std::string text;
  RefusalParams params;
};

namespace detail {
// Not constexpr: reached only while checking a code that kRefusalCodes lacks, it stops the
// compilation there. Add the code to the list, and its message to the page.
void refusal_code_missing_from_kRefusalCodes();
}  // namespace detail

// A code of kRefusalCodes, checked while compiling.
class RefusalCode {
 public:
  // Implicit, so that a refusal is thrown with its code as a plain literal.
  consteval RefusalCode(const char* code) : code_(code) {
    if (std::none_of(kRefusalCodes.begin(), kRefusalCodes.end(),
                     [this](const RefusalKind& kind) { return kind.code == code_; })) {
      detail::refusal_code_missing_from_kRefusalCodes();
    }
  }
  [[nodiscard]] constexpr std::string_view view() const { return code_; }

 private:
  std::string_view code_;
};

inline Refusal make_refusal(RefusalCode code, std::string text, RefusalParams params = {}) {
  return {std::string(code.view()), std::move(text), std::move(params)};
}

// A refusal thrown; the bridge sends its code and parameters beside the text.
class RefusalError : public std::runtime_error {
 public:
  RefusalError(RefusalCode code, const std::string& text, RefusalParams params = {})
      : RefusalError(make_refusal(code, text, std::move(params))) {}
  explicit RefusalError(Refusal refusal)
      : std::runtime_error(refusal.text), refusal_(std::move(refusal)) {}

  [[nodiscard]] const Refusal& refusal() const noexcept { return refusal_; }

 private:
  Refusal refusal_;
};

}  // namespace tallyforge
