// Catalogue operations: products, their barcodes and their quick-sell tiles.

#include <unordered_map>

#include "app/app.hpp"
#include "app/catalogue/product_removal.hpp"
#include "app/input_bounds.hpp"
#include "app/json/json_codec.hpp"
#include "app/operation_error.hpp"
#include "store/transaction.hpp"

namespace tallyforge {
namespace {

constexpr const char* kProductSelect =
    "SELECT p.id, p.name, p.cost_price, p.sell_price, p.track_stock, p.stock_qty, p.is_weighable, "
    "CASE WHEN q.product_id IS NOT NULL THEN 1 ELSE 0 END, COALESCE(q.sort_order, -1), "
    "COALESCE(p.min_stock, -1) FROM products p ";

Product read_product(const Statement& s) {
  return Product{.id = s.int64(0),
                 .name = s.text(1),
                 .cost_price = s.real(2),
                 .sell_price = s.real(3),
                 .track_stock = s.int64(4) != 0,
                 .stock_qty = s.real(5),
                 .in_quick_sell = s.int64(7) != 0,
                 .is_weighable = s.int64(6) != 0,
                 .sort_order = s.int64(8),
                 // Stored minimums are never negative: -1 stands for NULL.
                 .min_stock = s.real(9) < 0 ? std::nullopt : std::optional(s.real(9))};
}

// A unit code (quantity 1) or a pack's code, in the list it belongs to.
void add_code(Product& product, std::string barcode, std::int64_t quantity) {
  if (quantity == 1) {
    if (!product.barcodes) product.barcodes.emplace();
    product.barcodes->push_back(std::move(barcode));
    return;
  }
  if (!product.packs) product.packs.emplace();
  product.packs->push_back(Pack{std::move(barcode), quantity});
}

// The product's codes in the order they were stored.
void read_barcodes(Connection& c, Product& product) {
  auto s =
      c.prepare("SELECT barcode, pack_quantity FROM barcodes WHERE product_id = ? ORDER BY rowid");
  s.bind(product.id);
  while (s.step()) add_code(product, s.text(0), s.int64(1));
}

// The codes a save writes, each with its quantity: the unit codes, then the packs.
std::vector<Pack> codes_to_write(const Product& product) {
  std::vector<Pack> codes;
  for (const auto& code : *product.barcodes) codes.push_back(Pack{code, 1});
  for (const auto& pack : product.packs.value_or(std::vector<Pack>{})) {
    if (pack.barcode.empty()) {
      throw OperationError("pack_barcode_required", "a pack must have a barcode");
    }
    if (pack.quantity < 2 || pack.quantity > kLargestPack) {
      throw OperationError("pack_quantity_out_of_range",
                           "pack '" + pack.barcode + "' must hold from 2 to " +
                               std::to_string(kLargestPack) + " units",
                           {{"barcode", pack.barcode}, {"most", std::to_string(kLargestPack)}});
    }
    codes.push_back(pack);
  }
  return codes;
}

// Writes a stored product's own fields and returns its stock as stored afterwards. With
// the stock the editor loaded, the editor's stock is a change from it, applied to the
// stock as it is now: writing the stock as it came would erase every sale made since the
// editor loaded the product, and a stock the user left alone stays as the store has it.
double update_product(Connection& c, const Product& product) {
  if (!product.loaded_stock) {
    c.prepare(
         "UPDATE products SET name = ?, cost_price = ?, sell_price = ?, track_stock = ?, "
         "stock_qty = ?, is_weighable = ?, min_stock = ? WHERE id = ?")
        .bind(product.name, product.cost_price, product.sell_price, product.track_stock,
              product.stock_qty, product.is_weighable, product.min_stock, product.id)
        .run();
    return product.stock_qty;
  }
  c.prepare(
       "UPDATE products SET name = ?, cost_price = ?, sell_price = ?, track_stock = ?, "
       "is_weighable = ?, min_stock = ? WHERE id = ?")
      .bind(product.name, product.cost_price, product.sell_price, product.track_stock,
            product.is_weighable, product.min_stock, product.id)
      .run();
  if (const double change = product.stock_qty - *product.loaded_stock; change != 0) {
    // Never below 0, as after a sale: a shelf counted empty stays empty.
    c.prepare("UPDATE products SET stock_qty = MAX(0, stock_qty + ?) WHERE id = ?")
        .bind(change, product.id)
        .run();
  }
  auto stock = c.prepare("SELECT stock_qty FROM products WHERE id = ?");
  stock.bind(product.id);
  return stock.step() ? stock.real(0) : product.stock_qty;
}

}  // namespace

namespace {

// Products with their codes in id order: every one, or those whose ids `ids` lists (a
// JSON array, bound as one value). One snapshot for both reads: a save running meanwhile
// shows whole or not at all.
std::vector<Product> read_products(Connection& c, const std::optional<std::string>& ids) {
  Transaction snapshot(c, Transaction::Kind::Deferred);
  std::vector<Product> found;
  auto products = c.prepare(
      std::string(kProductSelect) + "LEFT JOIN quick_sell_items q ON p.id = q.product_id " +
      (ids ? "WHERE p.id IN (SELECT value FROM json_each(?)) " : "") + "ORDER BY p.id");
  if (ids) products.bind(*ids);
  while (products.step()) found.push_back(read_product(products));
  if (found.empty()) return found;
  // Every code in one pass in the order stored, handed to its product by id.
  std::unordered_map<std::int64_t, Product*> by_id;
  by_id.reserve(found.size());
  for (auto& product : found) by_id.emplace(product.id, &product);
  auto codes = c.prepare(std::string("SELECT product_id, barcode, pack_quantity FROM barcodes ") +
                         (ids ? "WHERE product_id IN (SELECT value FROM json_each(?)) " : "") +
                         "ORDER BY rowid");
  if (ids) codes.bind(*ids);
  while (codes.step()) {
    if (const auto it = by_id.find(codes.int64(0)); it != by_id.end()) {
      add_code(*it->second, codes.text(1), codes.int64(2));
    }
  }
  snapshot.commit();
  return found;
}

}  // namespace

std::optional<std::vector<Product>> App::GetCatalog() {
  auto c = db_->connect();
  std::vector<Product> catalog = read_products(*c, std::nullopt);
  // An empty store's catalogue is null, as it always was.
  if (catalog.empty()) return std::nullopt;
  return catalog;
}

std::vector<Product> App::GetProducts(const std::vector<std::int64_t>& ids) {
  auto c = db_->connect();
  return read_products(*c, Json(ids).dump());
}

Product App::GetProductByBarcode(const std::string& barcode) {
  auto c = db_->connect();
  Transaction snapshot(*c, Transaction::Kind::Deferred);
  auto s = c->prepare(std::string(kProductSelect) +
                      "JOIN barcodes b ON p.id = b.product_id "
                      "LEFT JOIN quick_sell_items q ON p.id = q.product_id WHERE b.barcode = ?");
  s.bind(barcode);
  // Only a code that no product carries is "not found"; a read that fails says why.
  if (!s.step()) throw OperationError("product_not_found", "product not found");
  Product product = read_product(s);
  read_barcodes(*c, product);
  snapshot.commit();
  return product;
}

Product App::SaveProduct(const Product& product) {
  require_at_most(product.name, kMostNameChars, "name_too_long", "a name");
  if (!product.barcodes || product.barcodes->empty()) {
    throw OperationError("product_barcode_required", "a product must have at least one barcode");
  }
  if (product.min_stock && *product.min_stock < 0) {
    throw OperationError("min_stock_negative", "a minimum stock cannot be negative");
  }
  const std::vector<Pack> codes = codes_to_write(product);
  return db_->write([&](Connection& c) {
    // A save without packs keeps the stored ones, so their codes cannot be unit codes too.
    auto owner = c.prepare("SELECT product_id, pack_quantity FROM barcodes WHERE barcode = ?");
    for (const auto& code : codes) {
      owner.reset();
      owner.bind(code.barcode);
      if (!owner.step()) continue;
      if (owner.int64(0) != product.id) {
        throw OperationError(
            "barcode_taken",
            "barcode '" + code.barcode + "' is already assigned to another product",
            {{"barcode", code.barcode}});
      }
      if (!product.packs && owner.int64(1) != 1) {
        throw OperationError("barcode_is_own_pack",
                             "barcode '" + code.barcode + "' is a pack of this product",
                             {{"barcode", code.barcode}});
      }
    }

    Product saved = product;
    saved.loaded_stock.reset();
    if (product.id != 0) {
      saved.stock_qty = update_product(c, product);
      // The lists replace the product's codes; they are not merged with them. A save
      // without packs (an older caller) replaces the unit codes only.
      c.prepare(product.packs ? "DELETE FROM barcodes WHERE product_id = ?"
                              : "DELETE FROM barcodes WHERE product_id = ? AND pack_quantity = 1")
          .bind(product.id)
          .run();
    } else {
      c.prepare(
           "INSERT INTO products (name, cost_price, sell_price, track_stock, stock_qty, "
           "is_weighable, min_stock) VALUES (?, ?, ?, ?, ?, ?, ?)")
          .bind(product.name, product.cost_price, product.sell_price, product.track_stock,
                product.stock_qty, product.is_weighable, product.min_stock)
          .run();
      saved.id = c.last_insert_id();
    }

    auto insert =
        c.prepare("INSERT INTO barcodes (barcode, product_id, pack_quantity) VALUES (?, ?, ?)");
    for (const auto& code : codes) {
      insert.reset();
      insert.bind(code.barcode, saved.id, code.quantity).run();
    }
    // The codes as stored, with the packs a save without them kept.
    saved.barcodes.reset();
    saved.packs.reset();
    read_barcodes(c, saved);

    if (product.in_quick_sell) {
      auto tile = c.prepare("SELECT 1 FROM quick_sell_items WHERE product_id = ?");
      tile.bind(saved.id);
      if (!tile.step()) {
        // A product joining the panel goes after every other tile.
        c.prepare(
             "INSERT INTO quick_sell_items (product_id, sort_order) "
             "SELECT ?, COALESCE(MAX(sort_order), -1) + 1 FROM quick_sell_items")
            .bind(saved.id)
            .run();
      }
    } else {
      c.prepare("DELETE FROM quick_sell_items WHERE product_id = ?").bind(saved.id).run();
    }
    return saved;
  });
}

void remove_products(Connection& c, const std::vector<std::int64_t>& ids) {
  // The product's past returns and damages of goods alone stay in the figures at the
  // name and prices it has now; its sold lines keep their own already.
  auto returns = c.prepare(
      "UPDATE returns SET name = COALESCE(returns.name, p.name), cost_price = p.cost_price, "
      "sell_price = p.sell_price FROM products p WHERE p.id = ?1 AND returns.product_id = ?1 "
      "AND returns.sale_id IS NULL");
  auto damages = c.prepare(
      "UPDATE damages SET name = COALESCE(damages.name, p.name), cost_price = p.cost_price, "
      "sell_price = p.sell_price FROM products p WHERE p.id = ?1 AND damages.product_id = ?1");
  // Foreign keys are not enforced, so the dependent rows go first, by hand.
  auto codes = c.prepare("DELETE FROM barcodes WHERE product_id = ?");
  auto tile = c.prepare("DELETE FROM quick_sell_items WHERE product_id = ?");
  auto product = c.prepare("DELETE FROM products WHERE id = ?");
  for (const std::int64_t id : ids) {
    for (Statement* s : {&returns, &damages, &codes, &tile, &product}) {
      s->reset();
      s->bind(id).run();
    }
  }
}

void App::DeleteProduct(std::int64_t id) {
  db_->write([&](Connection& c) { remove_products(c, {id}); });
}

void App::DeleteProducts(const std::vector<std::int64_t>& ids) {
  db_->write([&](Connection& c) { remove_products(c, ids); });
}

void App::UpdateQuickSellOrder(const std::vector<std::int64_t>& ids) {
  db_->write([&](Connection& c) {
    auto update = c.prepare("UPDATE quick_sell_items SET sort_order = ? WHERE product_id = ?");
    for (std::size_t position = 0; position < ids.size(); ++position) {
      update.reset();
      update.bind(static_cast<std::int64_t>(position), ids[position]).run();
    }
  });
}

}  // namespace tallyforge
