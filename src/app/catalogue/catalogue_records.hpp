#pragma once

// The catalogue's records as they cross the bridge: products and their packs, and a
// product file's rows and what their import did.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/json/record_fields.hpp"
#include "app/operation_error.hpp"

namespace tallyforge {

// A barcode printed on a case or tray: one scan of it is Quantity units of the product,
// from 2 to kLargestPack.
struct Pack {
  std::string Barcode;
  std::int64_t Quantity = 0;
};

inline constexpr std::int64_t kLargestPack = 9999;

struct Product {
  std::int64_t ID = 0;
  std::string Name;
  double CostPrice = 0;
  double SellPrice = 0;
  std::optional<std::vector<std::string>> Barcodes;
  // Absent on a save, the product's packs stay as stored.
  std::optional<std::vector<Pack>> Packs;
  bool TrackStock = false;
  double StockQty = 0;
  bool InQuickSell = false;
  bool IsWeighable = false;
  std::int64_t SortOrder = 0;
  // The stock at or below which the product is to be reordered; empty takes the shop's
  // default (GetDefaultMinStock), and 0 leaves the product unwatched.
  std::optional<double> MinStock;
  // On a save only: the stock the editor loaded. Present, the save applies the user's
  // change of StockQty to the stock as stored now, keeping the sales made meanwhile.
  std::optional<double> LoadedStock;
};

// One row of a product file as read from its cells: each value is the cell's text, and
// the import reads amounts, flags and codes from it by one set of rules.
struct ImportRow {
  std::optional<std::string> Barcode;
  std::optional<std::string> Name;
  std::optional<std::string> CostPrice;
  std::optional<std::string> SellPrice;
  std::optional<std::string> StockQty;
  std::optional<std::string> IsWeighable;
  // One pack, or several with their codes and quantities each separated by '|'.
  std::optional<std::string> PackBarcode;
  std::optional<std::string> PackQuantity;
  // The code cells were numbers in the workbook, which drop a code's leading zeros.
  bool BarcodeWasNumber = false;
  bool PackBarcodeWasNumber = false;
};

struct ImportOptions {
  bool DryRun = false;
  // What a row whose barcode the store already has does: "update", "add_stock" or "skip".
  std::string Existing;
  // Take out the products of the built-in catalogue that were never sold, in the import's
  // transaction, except those a row of the file matches.
  bool RemoveBuiltin = false;
};

// A row the import will not take: why in English, and as a code with the values its
// sentence names, which the page says in its own language.
struct RefusedRow {
  std::int64_t Row = 0;  // counted from 1, as the rows were sent
  std::string Reason;
  std::string Code;
  RefusalParams Params;
};

// How an accepted row was read where it was not as the file wrote it, in English and as a
// code with its values.
struct RowNote {
  std::int64_t Row = 0;  // counted from 1, as the rows were sent
  std::string Note;
  std::string Code;
  RefusalParams Params;
};

struct ImportResult {
  std::int64_t Created = 0;
  std::int64_t Updated = 0;
  std::int64_t Unchanged = 0;
  std::vector<RefusedRow> Refused;
  std::vector<RowNote> Notes;
  // The built-in products taken out (or, on a dry run, that would be), by id.
  std::vector<std::int64_t> Removed;
  // The products the write created or changed, by id in the order of their rows, so that
  // the page reloads only those; none on a dry run.
  std::vector<std::int64_t> Written;
};

template <>
struct Fields<Pack> {
  static constexpr auto list =
      std::make_tuple(Field{"barcode", &Pack::Barcode}, Field{"quantity", &Pack::Quantity});
};

template <>
struct Fields<Product> {
  static constexpr auto list = std::make_tuple(
      Field{"id", &Product::ID}, Field{"name", &Product::Name},
      Field{"cost_price", &Product::CostPrice}, Field{"sell_price", &Product::SellPrice},
      Field{"barcodes", &Product::Barcodes}, Field{"packs", &Product::Packs},
      Field{"track_stock", &Product::TrackStock}, Field{"stock_qty", &Product::StockQty},
      Field{"in_quick_sell", &Product::InQuickSell}, Field{"is_weighable", &Product::IsWeighable},
      Field{"min_stock", &Product::MinStock},
      // Ignored on input by the operations, and handed back as it came.
      Field{"sort_order", &Product::SortOrder}, InputField{"loaded_stock", &Product::LoadedStock});
};

template <>
struct Fields<ImportRow> {
  static constexpr auto list = std::make_tuple(
      Field{"barcode", &ImportRow::Barcode}, Field{"name", &ImportRow::Name},
      Field{"cost_price", &ImportRow::CostPrice}, Field{"sell_price", &ImportRow::SellPrice},
      Field{"stock_qty", &ImportRow::StockQty}, Field{"is_weighable", &ImportRow::IsWeighable},
      Field{"pack_barcode", &ImportRow::PackBarcode},
      Field{"pack_quantity", &ImportRow::PackQuantity},
      Field{"barcode_was_number", &ImportRow::BarcodeWasNumber},
      Field{"pack_barcode_was_number", &ImportRow::PackBarcodeWasNumber});
};

template <>
struct Fields<ImportOptions> {
  static constexpr auto list = std::make_tuple(
      Field{"dry_run", &ImportOptions::DryRun}, Field{"existing", &ImportOptions::Existing},
      Field{"remove_builtin", &ImportOptions::RemoveBuiltin});
};

template <>
struct Fields<RefusedRow> {
  static constexpr auto list =
      std::make_tuple(Field{"row", &RefusedRow::Row}, Field{"reason", &RefusedRow::Reason},
                      Field{"code", &RefusedRow::Code}, Field{"params", &RefusedRow::Params});
};

template <>
struct Fields<RowNote> {
  static constexpr auto list =
      std::make_tuple(Field{"row", &RowNote::Row}, Field{"note", &RowNote::Note},
                      Field{"code", &RowNote::Code}, Field{"params", &RowNote::Params});
};

template <>
struct Fields<ImportResult> {
  static constexpr auto list = std::make_tuple(
      Field{"created", &ImportResult::Created}, Field{"updated", &ImportResult::Updated},
      Field{"unchanged", &ImportResult::Unchanged}, Field{"refused", &ImportResult::Refused},
      Field{"notes", &ImportResult::Notes}, Field{"removed", &ImportResult::Removed},
      Field{"written", &ImportResult::Written});
};

}  // namespace tallyforge
