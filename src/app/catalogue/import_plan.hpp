#pragma once

// An import in two steps. First every row is planned: read, checked against the file's
// other rows and the store, and made a change to the store, no change, or a refusal. Then
// the plan is written. Nothing is written while planning, so that a dry run, which stops
// after the plan, counts exactly what the write does.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/catalogue/catalogue_records.hpp"
#include "store/connection.hpp"

namespace tallyforge {

// What a row whose product the store has already does.
enum class Existing { Update, AddStock, Skip };

struct ImportChoices {
  Existing existing = Existing::Skip;
  // Take out the built-in products never sold, except those a row stands for.
  bool remove_builtin = false;
};

struct NewProduct {
  std::optional<std::string> barcode;  // none: an in-store code is made at the write
  std::string name;
  double cost = 0;
  double sell = 0;
  std::optional<double> stock;  // none: its stock is not tracked
  bool weighable = false;
  std::vector<Pack> packs;
};

// A stored product's new values, and its packs that are new or change their quantity.
struct ProductUpdate {
  std::int64_t id = 0;
  std::string name;
  double cost = 0;
  double sell = 0;
  bool weighable = false;
  std::vector<Pack> packs;
};

// Stock received for a stored product, which tracks its stock from then on.
struct StockAddition {
  std::int64_t id = 0;
  double quantity = 0;
};

using PlannedChange = std::variant<NewProduct, ProductUpdate, StockAddition>;

struct ImportPlan {
  std::vector<PlannedChange> changes;  // in the order of their rows
  std::int64_t unchanged = 0;          // accepted rows that change nothing
  std::vector<RefusedRow> refused;
  std::vector<RowNote> notes;
  std::vector<std::int64_t> removed;  // the built-in products to take out
};

// The plan of the rows, read on the caller's transaction; writes nothing.
ImportPlan plan_import(Connection& c, const std::vector<ImportRow>& rows,
                       const ImportChoices& choices);

// Applies the plan on the caller's transaction and gives the products created or changed,
// in the order of their rows.
std::vector<std::int64_t> write_plan(Connection& c, const ImportPlan& plan);

}  // namespace tallyforge
