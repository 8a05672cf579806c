// The write of an import's plan: every planned change, then the in-store codes, then the
// built-in products taken out, all on the caller's transaction.

#include <chrono>

#include "app/catalogue/import_plan.hpp"
#include "app/catalogue/product_removal.hpp"
#include "import/cell_rules.hpp"

namespace tallyforge {
namespace {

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

class Writer {
 public:
  explicit Writer(Connection& c)
      : c_(c),
        insert_product_(
            c.prepare("INSERT INTO products (name, cost_price, sell_price, track_stock, stock_qty, "
                      "is_weighable) VALUES (?, ?, ?, ?, ?, ?)")),
        insert_code_(c.prepare("INSERT INTO barcodes (barcode, product_id) VALUES (?, ?)")),
        // A pack the product has already takes the row's quantity.
        write_pack_(
            c.prepare("INSERT INTO barcodes (barcode, product_id, pack_quantity) VALUES (?, ?, ?) "
                      "ON CONFLICT(barcode) DO UPDATE SET pack_quantity = excluded.pack_quantity")),
        update_product_(c.prepare(
            "UPDATE products SET name = ?, cost_price = ?, sell_price = ?, is_weighable = ? "
            "WHERE id = ?")),
        add_stock_(c.prepare(
            "UPDATE products SET track_stock = 1, stock_qty = stock_qty + ? WHERE id = ?")) {}

  std::int64_t operator()(const NewProduct& made) {
    insert_product_.reset();
    insert_product_
        .bind(made.name, made.cost, made.sell, made.stock.has_value(), made.stock.value_or(0),
              made.weighable)
        .run();
    const std::int64_t product = c_.last_insert_id();
    if (made.barcode) {
      insert_code_.reset();
      insert_code_.bind(*made.barcode, product).run();
    } else {
      // Coded once every row's own code is in: a made-up code must not take one of them.
      codeless_.push_back(product);
    }
    add_packs(product, made.packs);
    return product;
  }

  std::int64_t operator()(const ProductUpdate& update) {
    update_product_.reset();
    update_product_.bind(update.name, update.cost, update.sell, update.weighable, update.id).run();
    add_packs(update.id, update.packs);
    return update.id;
  }

  std::int64_t operator()(const StockAddition& addition) {
    add_stock_.reset();
    add_stock_.bind(addition.quantity, addition.id).run();
    return addition.id;
  }

  void code_the_codeless() {
    if (codeless_.empty()) return;
    InStoreCodes codes(c_);
    for (const std::int64_t product : codeless_) {
      insert_code_.reset();
      insert_code_.bind(codes.next(), product).run();
    }
  }

 private:
  void add_packs(std::int64_t product, const std::vector<Pack>& packs) {
    for (const Pack& pack : packs) {
      write_pack_.reset();
      write_pack_.bind(pack.barcode, product, pack.quantity).run();
    }
  }

  Connection& c_;
  Statement insert_product_;
  Statement insert_code_;
  Statement write_pack_;
  Statement update_product_;
  Statement add_stock_;
  std::vector<std::int64_t> codeless_;
};

}  // namespace

std::vector<std::int64_t> write_plan(Connection& c, const ImportPlan& plan) {
  Writer writer(c);
  std::vector<std::int64_t> written;
  written.reserve(plan.changes.size());
  for (const PlannedChange& change : plan.changes) written.push_back(std::visit(writer, change));
  writer.code_the_codeless();
  if (!plan.removed.empty()) remove_products(c, plan.removed);
  return written;
}

}  // namespace tallyforge
