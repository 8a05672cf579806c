#pragma once

// One row of a product file read by the cell rules into the values the store takes, on its
// own: what the row says against the file's other rows and the store is the plan's to check.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/catalogue/catalogue_records.hpp"
#include "app/operation_error.hpp"

namespace tallyforge {

struct RowValues {
  std::optional<std::string> barcode;  // none: a new product gets an in-store code
  std::string name;                    // empty: none given
  std::optional<double> cost;
  std::optional<double> sell;
  std::optional<double> stock;
  std::optional<bool> weighable;
  std::vector<Pack> packs;
  // The row's codes that took back the zeros a workbook's number had dropped.
  std::vector<std::string> zeros_restored;
};

// A row with no text in any of its cells, which the import passes over.
bool is_blank(const ImportRow& row);

// Whether the row has no barcode, and so stands for the product of its name.
bool has_no_code(const ImportRow& row);

// A pack whose code is one of its own product's unit codes: a scan of it could not say
// whether one unit or a pack went by.
Refusal pack_is_unit_code(const std::string& code);

// The row's values, or why they cannot be read.
std::variant<RowValues, Refusal> read_row(const ImportRow& row);

}  // namespace tallyforge
