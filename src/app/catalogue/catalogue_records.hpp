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

// A barcode printed on a case or tray: one scan of it is `quantity` units of the product,
// from 2 to kLargestPack.
struct Pack {
  std::string barcode;
  std::int64_t quantity = 0;
};

inline constexpr std::int64_t kLargestPack = 9999;

struct Product {
  std::int64_t id = 0;
  std::string name;
  double cost_price = 0;
  double sell_price = 0;
  std::optional<std::vector<std::string>> barcodes;
  // Absent on a save, the product's packs stay as stored.
  std::optional<std::vector<Pack>> packs;
  bool track_stock = false;
  double stock_qty = 0;
  bool in_quick_sell = false;
  bool is_weighable = false;
  std::int64_t sort_order = 0;
  // The stock at or below which the product is to be reordered; empty takes the shop's
  // default (GetDefaultMinStock), and 0 leaves the product unwatched.
  std::optional<double> min_stock;
  // On a save only: the stock the editor loaded. Present, the save applies the user's
  // change of `stock_qty` to the stock as stored now, keeping the sales made meanwhile.
  std::optional<double> loaded_stock;
};

// One row of a product file as read from its cells: each value is the cell's text, and
// the import reads amounts, flags and codes from it by one set of rules.
struct ImportRow {
  std::optional<std::string> barcode;
  std::optional<std::string> name;
  std::optional<std::string> cost_price;
  std::optional<std::string> sell_price;
  std::optional<std::string> stock_qty;
  std::optional<std::string> is_weighable;
  // One pack, or several with their codes and quantities each separated by '|'.
  std::optional<std::string> pack_barcode;
  std::optional<std::string> pack_quantity;
  // The code cells were numbers in the workbook, which drop a code's leading zeros.
  bool barcode_was_number = false;
  bool pack_barcode_was_number = false;
};

struct ImportOptions {
  bool dry_run = false;
  // What a row whose barcode the store already has does: "update", "add_stock" or "skip".
  std::string existing;
  // Take out the products of the built-in catalogue that were never sold, in the import's
  // transaction, except those a row of the file matches.
  bool remove_builtin = false;
};

// A row the import will not take: why in English, and as a code with the values its
// sentence names, which the page says in its own language.
struct RefusedRow {
  std::int64_t row = 0;  // counted from 1, as the rows were sent
  std::string reason;
  std::string code;
  RefusalParams params;
};

// How an accepted row was read where it was not as the file wrote it, in English and as a
// code with its values.
struct RowNote {
  std::int64_t row = 0;  // counted from 1, as the rows were sent
  std::string note;
  std::string code;
  RefusalParams params;
};

struct ImportResult {
  std::int64_t created = 0;
  std::int64_t updated = 0;
  std::int64_t unchanged = 0;
  std::vector<RefusedRow> refused;
  std::vector<RowNote> notes;
  // The built-in products taken out (or, on a dry run, that would be), by id.
  std::vector<std::int64_t> removed;
  // The products the write created or changed, by id in the order of their rows, so that
  // the page reloads only those; none on a dry run.
  std::vector<std::int64_t> written;
};

template <>
struct Fields<Pack> {
  static constexpr auto list =
      std::make_tuple(Field{"barcode", &Pack::barcode}, Field{"quantity", &Pack::quantity});
};

template <>
struct Fields<Product> {
  static constexpr auto list = std::make_tuple(
      Field{"id", &Product::id}, Field{"name", &Product::name},
      Field{"cost_price", &Product::cost_price}, Field{"sell_price", &Product::sell_price},
      Field{"barcodes", &Product::barcodes}, Field{"packs", &Product::packs},
      Field{"track_stock", &Product::track_stock}, Field{"stock_qty", &Product::stock_qty},
      Field{"in_quick_sell", &Product::in_quick_sell},
      Field{"is_weighable", &Product::is_weighable}, Field{"min_stock", &Product::min_stock},
      // Ignored on input by the operations, and handed back as it came.
      Field{"sort_order", &Product::sort_order},
      InputField{"loaded_stock", &Product::loaded_stock});
};

template <>
struct Fields<ImportRow> {
  static constexpr auto list = std::make_tuple(
      Field{"barcode", &ImportRow::barcode}, Field{"name", &ImportRow::name},
      Field{"cost_price", &ImportRow::cost_price}, Field{"sell_price", &ImportRow::sell_price},
      Field{"stock_qty", &ImportRow::stock_qty}, Field{"is_weighable", &ImportRow::is_weighable},
      Field{"pack_barcode", &ImportRow::pack_barcode},
      Field{"pack_quantity", &ImportRow::pack_quantity},
      Field{"barcode_was_number", &ImportRow::barcode_was_number},
      Field{"pack_barcode_was_number", &ImportRow::pack_barcode_was_number});
};

template <>
struct Fields<ImportOptions> {
  static constexpr auto list = std::make_tuple(
      Field{"dry_run", &ImportOptions::dry_run}, Field{"existing", &ImportOptions::existing},
      Field{"remove_builtin", &ImportOptions::remove_builtin});
};

template <>
struct Fields<RefusedRow> {
  static constexpr auto list =
      std::make_tuple(Field{"row", &RefusedRow::row}, Field{"reason", &RefusedRow::reason},
                      Field{"code", &RefusedRow::code}, Field{"params", &RefusedRow::params});
};

template <>
struct Fields<RowNote> {
  static constexpr auto list =
      std::make_tuple(Field{"row", &RowNote::row}, Field{"note", &RowNote::note},
                      Field{"code", &RowNote::code}, Field{"params", &RowNote::params});
};

template <>
struct Fields<ImportResult> {
  static constexpr auto list = std::make_tuple(
      Field{"created", &ImportResult::created}, Field{"updated", &ImportResult::updated},
      Field{"unchanged", &ImportResult::unchanged}, Field{"refused", &ImportResult::refused},
      Field{"notes", &ImportResult::notes}, Field{"removed", &ImportResult::removed},
      Field{"written", &ImportResult::written});
};

}  // namespace tallyforge
