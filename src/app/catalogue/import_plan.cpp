// The plan of an import: each row read, checked against the rows before it and against the
// store as it was before the import, and made a change, no change, or a refusal.

#include "app/catalogue/import_plan.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "app/catalogue/import_row.hpp"
#include "app/json/json_codec.hpp"
#include "import/cell_rules.hpp"
#include "seed/seed.hpp"

namespace tallyforge {
namespace {

// `what`: "barcode" or "pack".
Refusal code_repeats(const char* what, const std::string& code, std::size_t row) {
  const std::string earlier = std::to_string(row);
  // Appended: GCC 12 warns (-Wrestrict) on a literal joined to a temporary.
  std::string text = what;
  text += ' ';
  text += code;
  text += " repeats row ";
  text += earlier;
  return {std::string(what) + "_repeated", text, {{"code", code}, {"row", earlier}}};
}

Refusal name_repeats(const std::string& name, std::size_t row) {
  const std::string earlier = std::to_string(row);
  return {"name_repeated",
          "name '" + name + "' repeats row " + earlier,
          {{"name", name}, {"row", earlier}}};
}

struct Stored {
  std::int64_t id = 0;
  std::string name;
  double cost = 0;
  double sell = 0;
  bool weighable = false;
};

// The product that `lookup`, bound to one value (a code or an id), finds.
template <typename Key>
std::optional<Stored> stored_product(Statement& lookup, const Key& key) {
  lookup.reset();
  lookup.bind(key);
  if (!lookup.step()) return std::nullopt;
  return Stored{lookup.int64(0), lookup.text(1), lookup.real(2), lookup.real(3),
                lookup.int64(4) != 0};
}

// A row without a code stands for the stored product of its name, as name_key compares
// names, so that importing a file again updates what it made the first time.
class ProductsByName {
 public:
  explicit ProductsByName(Connection& c) {
    auto all = c.prepare("SELECT id, name FROM products ORDER BY id");
    while (all.step()) {
      Named& named = by_key_[import::name_key(all.text(1))];
      if (named.count++ == 0) named.id = all.int64(0);
    }
  }

  // The product of the name, none, or why the row cannot say which: two products with
  // the name are refused rather than one picked, since updating the wrong one would
  // change a price unseen.
  [[nodiscard]] std::variant<std::optional<std::int64_t>, Refusal> find(
      const std::string& name) const {
    const auto it = by_key_.find(import::name_key(name));
    if (it == by_key_.end()) return std::nullopt;
    if (it->second.count > 1) {
      const std::string count = std::to_string(it->second.count);
      return Refusal{"name_shared",
                     "name '" + name + "' is shared by " + count + " products",
                     {{"name", name}, {"count", count}}};
    }
    return it->second.id;
  }

 private:
  struct Named {
    std::int64_t id = 0;
    std::int64_t count = 0;
  };
  std::unordered_map<std::string, Named> by_key_;
};

// The products of the built-in catalogue still as seeding named them, with one of their
// codes, that no sale line, return or damage names, in id order. There is no mark of a
// seeded product: one that the shop renamed, sold, took back or threw away is one it
// stocks, and stays.
std::vector<std::int64_t> unsold_builtin(Connection& c) {
  auto seeded = c.prepare(
      "SELECT p.id FROM barcodes b JOIN products p ON p.id = b.product_id "
      "WHERE b.barcode = ? AND p.name = ?");
  std::set<std::int64_t> found;
  for (const SeedProduct& builtin : builtin_products()) {
    for (const std::string& code : builtin.codes) {
      seeded.reset();
      seeded.bind(code, builtin.name);
      if (seeded.step()) found.insert(seeded.int64(0));
    }
  }
  if (found.empty()) return {};
  // One pass over each history table: sale lines have no index by product.
  auto used = c.prepare(
      "SELECT product_id FROM sale_items WHERE product_id IN (SELECT value FROM json_each(?1)) "
      "UNION SELECT product_id FROM returns WHERE product_id IN (SELECT value FROM json_each(?1)) "
      "UNION SELECT product_id FROM damages WHERE product_id IN (SELECT value FROM json_each(?1))");
  used.bind(Json(std::vector<std::int64_t>(found.begin(), found.end())).dump());
  while (used.step()) found.erase(used.int64(0));
  return {found.begin(), found.end()};
}

class Planner {
 public:
  Planner(Connection& c, const ImportChoices& choices, bool by_names)
      : choices_(choices),
        by_code_(c.prepare(
            "SELECT p.id, p.name, p.cost_price, p.sell_price, p.is_weighable FROM products p "
            "JOIN barcodes b ON p.id = b.product_id WHERE b.barcode = ?")),
        by_id_(c.prepare(
            "SELECT id, name, cost_price, sell_price, is_weighable FROM products WHERE id = ?")),
        code_owner_(c.prepare("SELECT product_id, pack_quantity FROM barcodes WHERE barcode = ?")) {
    if (by_names) by_name_.emplace(c);
  }

  // `number`: the row's place among the rows sent, from 1.
  void add(std::size_t number, const ImportRow& row) {
    if (is_blank(row)) return;
    auto read = read_row(row);
    std::optional<Refusal> refusal;
    if (auto* values = std::get_if<RowValues>(&read)) {
      refusal = accept(number, std::move(*values));
    } else {
      refusal = std::get<Refusal>(std::move(read));
    }
    if (refusal) {
      plan_.refused.push_back({static_cast<std::int64_t>(number), std::move(refusal->text),
                               std::move(refusal->code), std::move(refusal->params)});
    }
  }

  ImportPlan finish(Connection& c) && {
    if (choices_.remove_builtin) {
      // A built-in product that a row of the file stands for is the shop's now.
      for (const std::int64_t id : unsold_builtin(c)) {
        if (!matched_.contains(id)) plan_.removed.push_back(id);
      }
    }
    return std::move(plan_);
  }

 private:
  // Plans the row's change, or gives why the row is refused.
  std::optional<Refusal> accept(std::size_t number, RowValues values) {
    if (auto refusal = claim_codes(values, number)) return refusal;
    if (auto refusal = claim_name(values, number)) return refusal;
    auto found = stored_of(values);
    if (auto* refusal = std::get_if<Refusal>(&found)) return std::move(*refusal);
    const auto& stored = std::get<std::optional<Stored>>(found);
    if (!stored && values.name.empty()) {
      return Refusal{"name_required", "a name is required", {}};
    }
    // A new product gets the row's packs and an update adds them to the product's;
    // add_stock and skip leave a stored product's packs alone, so their codes go unchecked.
    std::vector<Pack> packs;
    if (!stored || choices_.existing == Existing::Update) {
      auto checked =
          packs_to_write(values.packs, stored ? std::optional(stored->id) : std::nullopt);
      if (auto* refusal = std::get_if<Refusal>(&checked)) return std::move(*refusal);
      packs = std::move(std::get<std::vector<Pack>>(checked));
    }
    if (stored) matched_.emplace(stored->id, number);
    for (const std::string& code : values.zeros_restored) {
      plan_.notes.push_back({static_cast<std::int64_t>(number),
                             "leading zero restored: " + code,
                             "zero_restored",
                             {{"code", code}}});
    }
    plan_change(std::move(values), stored, std::move(packs));
    return std::nullopt;
  }

  // A code stands for one product: a code of the row that an earlier row gave, as its
  // barcode or a pack's, or that the row gives twice, refuses the row. Otherwise the row's
  // codes are taken, so that the rows after it cannot give them.
  std::optional<Refusal> claim_codes(const RowValues& row, std::size_t number) {
    std::vector<std::pair<const char*, const std::string*>> codes;
    if (row.barcode) codes.emplace_back("barcode", &*row.barcode);
    for (const Pack& pack : row.packs) codes.emplace_back("pack", &pack.barcode);
    for (auto it = codes.begin(); it != codes.end(); ++it) {
      const auto& [what, code] = *it;
      const auto first = first_row_of_code_.find(*code);
      std::size_t earlier = first != first_row_of_code_.end() ? first->second : 0;
      const auto same = [wanted = code](const auto& other) { return *other.second == *wanted; };
      if (earlier == 0 && std::any_of(codes.begin(), it, same)) earlier = number;
      if (earlier != 0) return code_repeats(what, *code, earlier);
    }
    for (const auto& [what, code] : codes) first_row_of_code_.emplace(*code, number);
    return std::nullopt;
  }

  // A row without a code is known by its name: one that an earlier row of the file gave
  // refuses it, as a repeated code does. Every row's name is taken, so that the rows
  // without a code after it cannot give it.
  std::optional<Refusal> claim_name(const RowValues& row, std::size_t number) {
    if (row.name.empty()) return std::nullopt;
    const auto [first, taken] = first_row_of_name_.emplace(import::name_key(row.name), number);
    if (taken || row.barcode) return std::nullopt;
    return name_repeats(row.name, first->second);
  }

  // The stored product the row stands for, by its code or else its name, or why it
  // cannot say.
  std::variant<std::optional<Stored>, Refusal> stored_of(const RowValues& row) {
    if (row.barcode) return stored_product(by_code_, *row.barcode);
    if (row.name.empty()) return std::optional<Stored>();
    auto named = by_name_->find(row.name);
    if (auto* refusal = std::get_if<Refusal>(&named)) return std::move(*refusal);
    const auto id = std::get<std::optional<std::int64_t>>(named);
    if (!id) return std::optional<Stored>();
    // A product an earlier row updated by its code would be written twice.
    if (const auto earlier = matched_.find(*id); earlier != matched_.end()) {
      return name_repeats(row.name, earlier->second);
    }
    return stored_product(by_id_, *id);
  }

  // The row's packs that the store lacks or holds with another quantity, or the reason one
  // cannot be the product's: its code is another product's, or one of the product's unit
  // codes. `product` is none for a product the row creates.
  std::variant<std::vector<Pack>, Refusal> packs_to_write(const std::vector<Pack>& packs,
                                                          std::optional<std::int64_t> product) {
    std::vector<Pack> changed;
    for (const Pack& pack : packs) {
      code_owner_.reset();
      code_owner_.bind(pack.barcode);
      if (!code_owner_.step()) {
        changed.push_back(pack);
        continue;
      }
      if (code_owner_.int64(0) != product) {
        return Refusal{"pack_taken",
                       "pack " + pack.barcode + " belongs to another product",
                       {{"code", pack.barcode}}};
      }
      if (code_owner_.int64(1) == 1) return pack_is_unit_code(pack.barcode);
      if (code_owner_.int64(1) != pack.quantity) changed.push_back(pack);
    }
    return changed;
  }

  void plan_change(RowValues row, const std::optional<Stored>& stored, std::vector<Pack> packs) {
    if (!stored) {
      plan_.changes.emplace_back(NewProduct{std::move(row.barcode), std::move(row.name),
                                            row.cost.value_or(0), row.sell.value_or(0), row.stock,
                                            row.weighable.value_or(false), std::move(packs)});
      return;
    }
    if (choices_.existing == Existing::Update) {
      ProductUpdate update{stored->id,
                           row.name.empty() ? stored->name : std::move(row.name),
                           row.cost.value_or(stored->cost),
                           row.sell.value_or(stored->sell),
                           row.weighable.value_or(stored->weighable),
                           std::move(packs)};
      const bool same = update.name == stored->name && update.cost == stored->cost &&
                        update.sell == stored->sell && update.weighable == stored->weighable &&
                        update.packs.empty();
      if (!same) {
        plan_.changes.emplace_back(std::move(update));
        return;
      }
    } else if (choices_.existing == Existing::AddStock && row.stock.value_or(0) > 0) {
      // Stock only: the row's packs are not written.
      plan_.changes.emplace_back(StockAddition{stored->id, *row.stock});
      return;
    }
    ++plan_.unchanged;
  }

  ImportChoices choices_;
  Statement by_code_;
  Statement by_id_;
  Statement code_owner_;
  // Read once, before any row: only the rows without a code need it.
  std::optional<ProductsByName> by_name_;
  std::unordered_map<std::string, std::size_t> first_row_of_code_;
  std::unordered_map<std::string, std::size_t> first_row_of_name_;
  // The stored products the accepted rows stand for, each with the first such row.
  std::unordered_map<std::int64_t, std::size_t> matched_;
  ImportPlan plan_;
};

}  // namespace

ImportPlan plan_import(Connection& c, const std::vector<ImportRow>& rows,
                       const ImportChoices& choices) {
  Planner planner(c, choices, std::any_of(rows.begin(), rows.end(), has_no_code));
  for (std::size_t i = 0; i < rows.size(); ++i) planner.add(i + 1, rows[i]);
  return std::move(planner).finish(c);
}

}  // namespace tallyforge
