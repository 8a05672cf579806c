/*
 * Turns the text cells of one import row into typed values, or into the refusal that the first
 * faulty cell gives. Nothing here reads the store or other rows: the planner skips blank rows,
 * passes the rest through read_row, and then checks codes and names against the file and the
 * store. The cell rules report faults about a cell's text alone, and the helpers here reword them
 * to name the column.
 */
#include "app/catalogue/import_row.hpp"

#include <utility>

#include "app/input_bounds.hpp"
#include "app/json/json_codec.hpp"
#include "import/cell_rules.hpp"

namespace tallyforge {
namespace {

std::string text_of(const std::optional<std::string>& cell) { return cell.value_or(""); }

// A cell's fault as the row's, its sentence said of what the cell holds.
Refusal refusal_of(import::Fault fault, const std::string& of) {
  return {std::move(fault.code), of + fault.text, std::move(fault.params)};
}

// An amount cell: the row's key for it, which names it in a refusal's values, and how its
// sentence names it.
struct AmountCell {
  // References into the caller's row and its RowValues, so an AmountCell must not outlive either.
  const std::optional<std::string>& cell;
  std::optional<double>& out;
  const char* field;
  const char* what;
};

std::optional<Refusal> read_amount_cell(const AmountCell& amount) {
  const auto read = import::read_amount(text_of(amount.cell));
  const std::string what = amount.what;
  if (read.refused()) {
    Refusal refusal = refusal_of(*read.fault, what + ": ");
    // Put first to keep the order listed for the code: not_amount carries "field text".
    refusal.params.insert(refusal.params.begin(), {"field", amount.field});
    return refusal;
  }
  // An empty cell has no value and passes both bounds, leaving `out` empty; the planner then keeps
  // the stored price, or takes 0 for a new product.
  if (read.value && *read.value < 0) {
    return Refusal{"negative", what + " cannot be negative", {{"field", amount.field}}};
  }
  if (read.value && *read.value > kLargestNumber) {
    return Refusal{"too_large", what + " is too large", {{"field", amount.field}}};
  }
  amount.out = read.value;
  return std::nullopt;
}

}  // namespace

bool is_blank(const ImportRow& row) {
  for (const auto* cell :
       {&row.barcode, &row.name, &row.cost_price, &row.sell_price, &row.stock_qty,
        &row.is_weighable, &row.pack_barcode, &row.pack_quantity}) {
    if (*cell && !import::trimmed(**cell).empty()) return false;
  }
  return true;
}

// Must be true of any row that read_row leaves without a barcode: plan_import loads the stored
// names only if some row has no code, and stored_of looks such a row up there.
bool has_no_code(const ImportRow& row) { return import::trimmed(text_of(row.barcode)).empty(); }

Refusal pack_is_unit_code(const std::string& code) {
  return {
      "pack_unit_code", "pack " + code + " is a unit barcode of this product", {{"code", code}}};
}

std::variant<RowValues, Refusal> read_row(const ImportRow& row) {
  RowValues values;
  auto [code, restored] = import::read_code_cell(text_of(row.barcode), row.barcode_was_number);
  if (code.refused()) return refusal_of(std::move(*code.fault), "");
  values.barcode = code.value;
  // Becomes a note only if the planner accepts the row.
  if (restored) values.zeros_restored.push_back(*code.value);
  values.name = import::trimmed(text_of(row.name));
  if (characters(values.name) > kMostNameChars) {
    const std::string most = std::to_string(kMostNameChars);
    return Refusal{"name_long", "name is longer than " + most + " characters", {{"most", most}}};
  }
  for (const AmountCell& amount :
       {AmountCell{row.cost_price, values.cost, "cost_price", "cost price"},
        AmountCell{row.sell_price, values.sell, "sell_price", "sell price"},
        AmountCell{row.stock_qty, values.stock, "stock_qty", "stock"}}) {
    if (auto refusal = read_amount_cell(amount)) return std::move(*refusal);
  }
  const auto weighable = import::read_flag(text_of(row.is_weighable));
  if (weighable.refused()) return refusal_of(std::move(*weighable.fault), "weighable: ");
  values.weighable = weighable.value;
  auto packs = import::read_packs(text_of(row.pack_barcode), text_of(row.pack_quantity),
                                  kLargestPack, row.pack_barcode_was_number);
  if (packs.refused()) return refusal_of(std::move(*packs.fault), "");
  for (const auto& pack : packs.value.value_or(std::vector<import::PackCell>{})) {
    // Without a barcode in the row, the empty optional equals no pack code, so the check passes.
    if (pack.code == values.barcode) return pack_is_unit_code(pack.code);
    values.packs.push_back(Pack{pack.code, pack.quantity});
    if (pack.zeros_restored) values.zeros_restored.push_back(pack.code);
  }
  return values;
}

}  // namespace tallyforge
