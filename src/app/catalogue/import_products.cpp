// Products brought in from a shop's file: every row read by one set of rules, checked
// against the store, and written in one transaction or not at all.

#include <algorithm>
#include <chrono>
#include <set>
#include <unordered_map>
#include <variant>

#include "app/app.hpp"
#include "app/catalogue/product_removal.hpp"
#include "app/input_bounds.hpp"
#include "app/json/json_codec.hpp"
#include "app/operation_error.hpp"
#include "import/cell_rules.hpp"
#include "seed/seed.hpp"
#include "store/transaction.hpp"

namespace tallyforge {
namespace {

constexpr std::size_t kMostRows = 100000;

enum class Existing { Update, AddStock, Skip };

Existing existing_policy(const std::string& text) {
  if (text == "update") return Existing::Update;
  if (text == "add_stock") return Existing::AddStock;
  if (text == "skip") return Existing::Skip;
  throw OperationError("existing must be \"update\", \"add_stock\" or \"skip\"");
}

// A row as the store will take it.
struct Parsed {
  std::optional<std::string> barcode;  // none: the product gets an in-store code
  std::string name;
  std::optional<double> cost;
  std::optional<double> sell;
  std::optional<double> stock;
  std::optional<bool> weighable;
  std::vector<Pack> packs;
  std::vector<std::string> notes;  // how its cells were read, where not as written
};

std::string zeros_note(const std::string& code) { return "leading zero restored: " + code; }

bool blank(const ImportRow& row) {
  for (const auto* cell : {&row.Barcode, &row.Name, &row.CostPrice, &row.SellPrice, &row.StockQty,
                           &row.IsWeighable, &row.PackBarcode, &row.PackQuantity}) {
    if (*cell && !import::trimmed(**cell).empty()) return false;
  }
  return true;
}

// The row read, or the reason it is refused.
std::variant<Parsed, std::string> parse(const ImportRow& row) {
  Parsed parsed;
  const auto text = [](const std::optional<std::string>& cell) { return cell.value_or(""); };
  const auto [code, restored] = import::read_code_cell(text(row.Barcode), row.BarcodeWasNumber);
  if (code.refused()) return code.fault;
  parsed.barcode = code.value;
  if (restored) parsed.notes.push_back(zeros_note(*code.value));
  parsed.name = import::trimmed(text(row.Name));
  if (characters(parsed.name) > kMostNameChars) {
    return "name is longer than " + std::to_string(kMostNameChars) + " characters";
  }

  struct Amount {
    const std::optional<std::string>& cell;
    std::optional<double>& out;
    const char* what;
  };
  for (const Amount& amount : {Amount{row.CostPrice, parsed.cost, "cost price"},
                               Amount{row.SellPrice, parsed.sell, "sell price"},
                               Amount{row.StockQty, parsed.stock, "stock"}}) {
    const auto read = import::read_amount(text(amount.cell));
    if (read.refused()) return std::string(amount.what) + ": " + read.fault;
    if (read.value && *read.value < 0) return std::string(amount.what) + " cannot be negative";
    if (read.value && *read.value > kLargestNumber)
      return std::string(amount.what) + " is too large";
    amount.out = read.value;
  }
  const auto weighable = import::read_flag(text(row.IsWeighable));
  if (weighable.refused()) return "weighable: " + weighable.fault;
  parsed.weighable = weighable.value;
  const auto packs = import::read_packs(text(row.PackBarcode), text(row.PackQuantity), kLargestPack,
                                        row.PackBarcodeWasNumber);
  if (packs.refused()) return packs.fault;
  for (const auto& pack : packs.value.value_or(std::vector<import::PackCell>{})) {
    if (pack.code == parsed.barcode)
      return "pack " + pack.code + " is a unit barcode of this product";
    parsed.packs.push_back(Pack{pack.code, pack.quantity});
    if (pack.zeros_restored) parsed.notes.push_back(zeros_note(pack.code));
  }
  return parsed;
}

// A code stands for one product: a code of the row that an earlier row gave, as its
// barcode or a pack's, or that the row gives twice, refuses the row. Otherwise the row's
// codes are taken, so that the rows after it cannot give them.
std::optional<std::string> claim_codes(const Parsed& row, std::size_t row_number,
                                       std::unordered_map<std::string, std::size_t>& first_row_of) {
  std::vector<std::pair<const char*, const std::string*>> codes;
  if (row.barcode) codes.emplace_back("barcode ", &*row.barcode);
  for (const Pack& pack : row.packs) codes.emplace_back("pack ", &pack.Barcode);
  for (auto it = codes.begin(); it != codes.end(); ++it) {
    const auto& [what, code] = *it;
    const auto first = first_row_of.find(*code);
    std::size_t earlier = first != first_row_of.end() ? first->second : 0;
    const auto same = [&](const auto& other) { return *other.second == *code; };
    if (earlier == 0 && std::any_of(codes.begin(), it, same)) earlier = row_number;
    if (earlier != 0) {
      std::string reason = what + *code;
      reason += " repeats row ";
      reason += std::to_string(earlier);
      return reason;
    }
  }
  for (const auto& [what, code] : codes) first_row_of.emplace(*code, row_number);
  return std::nullopt;
}

// The row's packs that the store lacks or holds with another quantity, or the reason one
// cannot be the product's: its code is another product's, or one of the product's unit
// codes. `product` is none for a product the row creates.
std::variant<std::vector<Pack>, std::string> packs_to_write(Statement& owner,
                                                            const std::vector<Pack>& packs,
                                                            std::optional<std::int64_t> product) {
  std::vector<Pack> changed;
  for (const Pack& pack : packs) {
    owner.reset();
    owner.bind(pack.Barcode);
    if (!owner.step()) {
      changed.push_back(pack);
      continue;
    }
    if (owner.int64(0) != product) return "pack " + pack.Barcode + " belongs to another product";
    if (owner.int64(1) == 1) return "pack " + pack.Barcode + " is a unit barcode of this product";
    if (owner.int64(1) != pack.Quantity) changed.push_back(pack);
  }
  return changed;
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
// names, so that importing a file again updates what it made the first time. The names
// are read once, before any row is written, so that a dry run and the write agree.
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
  [[nodiscard]] std::variant<std::optional<std::int64_t>, std::string> find(
      const std::string& name) const {
    const auto it = by_key_.find(import::name_key(name));
    if (it == by_key_.end()) return std::nullopt;
    if (it->second.count > 1) {
      return "name '" + name + "' is shared by " + std::to_string(it->second.count) + " products";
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

// What one accepted row does to the store.
enum class Change { Create, Update, AddStock, None };

// "20", ten digits of the clock in milliseconds and the check digit, as the editor makes
// them, moved on past any code already taken.
class InStoreCodes {
 public:
  explicit InStoreCodes(Connection& c)
      : taken_(c.prepare("SELECT 1 FROM barcodes WHERE barcode = ?")),
        next_(std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count() %
              kModulus) {}

  std::string next() {
    for (;;) {
      std::string code = std::to_string(next_);
      code = "20" + std::string(10 - code.size(), '0') + code;
      code += import::check_digit(code);
      next_ = (next_ + 1) % kModulus;
      taken_.reset();
      taken_.bind(code);
      if (!taken_.step()) return code;
    }
  }

 private:
  static constexpr std::int64_t kModulus = 10000000000;
  Statement taken_;
  std::int64_t next_;
};

// A row without a code is known by its name: one that an earlier row of the file gave
// refuses it, as a repeated code does. Every row's name is taken, so that the rows
// without a code after it cannot give it.
std::optional<std::string> claim_name(const Parsed& row, std::size_t row_number,
                                      std::unordered_map<std::string, std::size_t>& first_row_of) {
  if (row.name.empty()) return std::nullopt;
  const auto [first, taken] = first_row_of.emplace(import::name_key(row.name), row_number);
  if (taken || row.barcode) return std::nullopt;
  return "name '" + row.name + "' repeats row " + std::to_string(first->second);
}

bool has_no_code(const ImportRow& row) { return import::trimmed(row.Barcode.value_or("")).empty(); }

// What the import does with the built-in products and the rows it reads.
struct Plan {
  Existing existing = Existing::Skip;
  bool remove_builtin = false;
  bool write = false;  // false: only what would happen is counted
};

// Reads every row against the store and, unless only asked what would happen, writes
// what is accepted; all on one connection inside the caller's transaction.
ImportResult import_rows(Connection& c, const std::vector<ImportRow>& rows, const Plan& plan) {
  const Existing existing = plan.existing;
  const bool write = plan.write;
  ImportResult result;
  auto lookup = c.prepare(
      "SELECT p.id, p.name, p.cost_price, p.sell_price, p.is_weighable FROM products p "
      "JOIN barcodes b ON p.id = b.product_id WHERE b.barcode = ?");
  auto owner = c.prepare("SELECT product_id, pack_quantity FROM barcodes WHERE barcode = ?");
  auto by_id =
      c.prepare("SELECT id, name, cost_price, sell_price, is_weighable FROM products WHERE id = ?");
  std::optional<ProductsByName> by_name;
  if (std::any_of(rows.begin(), rows.end(), has_no_code)) by_name.emplace(c);
  std::optional<Statement> insert_product;
  std::optional<Statement> insert_code;
  std::optional<Statement> write_pack;
  std::optional<Statement> update_product;
  std::optional<Statement> add_stock;
  std::optional<InStoreCodes> codes;
  if (write) {
    insert_product.emplace(
        c.prepare("INSERT INTO products (name, cost_price, sell_price, track_stock, stock_qty, "
                  "is_weighable) VALUES (?, ?, ?, ?, ?, ?)"));
    insert_code.emplace(c.prepare("INSERT INTO barcodes (barcode, product_id) VALUES (?, ?)"));
    // A pack the product has already takes the row's quantity.
    write_pack.emplace(
        c.prepare("INSERT INTO barcodes (barcode, product_id, pack_quantity) VALUES (?, ?, ?) "
                  "ON CONFLICT(barcode) DO UPDATE SET pack_quantity = excluded.pack_quantity"));
    update_product.emplace(
        c.prepare("UPDATE products SET name = ?, cost_price = ?, sell_price = ?, is_weighable = ? "
                  "WHERE id = ?"));
    add_stock.emplace(
        c.prepare("UPDATE products SET track_stock = 1, stock_qty = stock_qty + ? WHERE id = ?"));
    codes.emplace(c);
  }
  std::unordered_map<std::string, std::size_t> first_row_of;
  std::unordered_map<std::string, std::size_t> first_row_of_name;
  // The stored products the accepted rows stand for, each with the first such row.
  std::unordered_map<std::int64_t, std::size_t> matched;
  std::vector<std::int64_t> codeless;

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto row_number = static_cast<std::int64_t>(i + 1);
    if (blank(rows[i])) continue;
    auto read = parse(rows[i]);
    if (auto* reason = std::get_if<std::string>(&read)) {
      result.Refused.push_back({row_number, std::move(*reason)});
      continue;
    }
    Parsed& row = std::get<Parsed>(read);
    if (auto reason = claim_codes(row, i + 1, first_row_of)) {
      result.Refused.push_back({row_number, std::move(*reason)});
      continue;
    }
    if (auto reason = claim_name(row, i + 1, first_row_of_name)) {
      result.Refused.push_back({row_number, std::move(*reason)});
      continue;
    }
    std::optional<Stored> stored;
    if (row.barcode) {
      stored = stored_product(lookup, *row.barcode);
    } else if (!row.name.empty()) {
      auto named = by_name->find(row.name);
      if (auto* reason = std::get_if<std::string>(&named)) {
        result.Refused.push_back({row_number, std::move(*reason)});
        continue;
      }
      if (const auto id = std::get<std::optional<std::int64_t>>(named)) {
        // A product an earlier row updated by its code would be written twice.
        if (const auto earlier = matched.find(*id); earlier != matched.end()) {
          result.Refused.push_back({row_number, "name '" + row.name + "' repeats row " +
                                                    std::to_string(earlier->second)});
          continue;
        }
        stored = stored_product(by_id, *id);
      }
    }
    if (!stored && row.name.empty()) {
      result.Refused.push_back({row_number, "a name is required"});
      continue;
    }
    // A new product gets the row's packs and an update adds them to the product's;
    // add_stock and skip leave a stored product's packs alone, so their codes go unchecked.
    std::vector<Pack> packs;
    if (!stored || existing == Existing::Update) {
      auto checked =
          packs_to_write(owner, row.packs, stored ? std::optional(stored->id) : std::nullopt);
      if (auto* reason = std::get_if<std::string>(&checked)) {
        result.Refused.push_back({row_number, std::move(*reason)});
        continue;
      }
      packs = std::move(std::get<std::vector<Pack>>(checked));
    }
    if (stored) matched.emplace(stored->id, i + 1);
    for (auto& note : row.notes) result.Notes.push_back({row_number, std::move(note)});

    Change change = Change::None;
    Stored updated;
    if (!stored) {
      change = Change::Create;
    } else if (existing == Existing::Update) {
      updated = Stored{stored->id, row.name.empty() ? stored->name : row.name,
                       row.cost.value_or(stored->cost), row.sell.value_or(stored->sell),
                       row.weighable.value_or(stored->weighable)};
      const bool same = updated.name == stored->name && updated.cost == stored->cost &&
                        updated.sell == stored->sell && updated.weighable == stored->weighable &&
                        packs.empty();
      if (!same) change = Change::Update;
    } else if (existing == Existing::AddStock && row.stock.value_or(0) > 0) {
      change = Change::AddStock;
    }

    const auto add_packs = [&](std::int64_t product) {
      for (const Pack& pack : packs) {
        write_pack->reset();
        write_pack->bind(pack.Barcode, product, pack.Quantity).run();
      }
    };
    switch (change) {
      case Change::Create: {
        ++result.Created;
        if (!write) break;
        insert_product->reset();
        insert_product
            ->bind(row.name, row.cost.value_or(0), row.sell.value_or(0), row.stock.has_value(),
                   row.stock.value_or(0), row.weighable.value_or(false))
            .run();
        const std::int64_t product = c.last_insert_id();
        result.Written.push_back(product);
        if (row.barcode) {
          insert_code->reset();
          insert_code->bind(*row.barcode, product).run();
        } else {
          // Coded once every row's own code is in: a made-up code must not take one of them.
          codeless.push_back(product);
        }
        add_packs(product);
        break;
      }
      case Change::Update:
        ++result.Updated;
        if (!write) break;
        update_product->reset();
        update_product
            ->bind(updated.name, updated.cost, updated.sell, updated.weighable, updated.id)
            .run();
        result.Written.push_back(updated.id);
        add_packs(updated.id);
        break;
      case Change::AddStock:
        // Stock only: the row's packs are not written.
        ++result.Updated;
        if (!write) break;
        add_stock->reset();
        add_stock->bind(*row.stock, stored->id).run();
        result.Written.push_back(stored->id);
        break;
      case Change::None:
        ++result.Unchanged;
        break;
    }
  }
  for (const std::int64_t product : codeless) {
    insert_code->reset();
    insert_code->bind(codes->next(), product).run();
  }
  if (plan.remove_builtin) {
    // A built-in product that a row of the file stands for is the shop's now.
    for (const std::int64_t id : unsold_builtin(c)) {
      if (!matched.contains(id)) result.Removed.push_back(id);
    }
    if (write) remove_products(c, result.Removed);
  }
  return result;
}

}  // namespace

ImportResult App::ImportProducts(const std::vector<ImportRow>& rows, const ImportOptions& options) {
  if (rows.size() > kMostRows) {
    throw OperationError("a file of more than " + std::to_string(kMostRows) +
                         " rows cannot be imported");
  }
  Plan plan{.existing = existing_policy(options.Existing),
            .remove_builtin = options.RemoveBuiltin,
            .write = !options.DryRun};
  if (options.DryRun) {
    auto c = db_->connect();
    Transaction snapshot(*c, Transaction::Kind::Deferred);
    ImportResult result = import_rows(*c, rows, plan);
    snapshot.commit();
    return result;
  }
  return db_->write([&](Connection& c) { return import_rows(c, rows, plan); });
}

}  // namespace tallyforge
