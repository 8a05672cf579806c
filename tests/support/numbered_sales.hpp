#pragma once

// Sales told apart by their totals, for tests that break the store's writes (disk
// faults, power cuts, kill -9) and then check what is left: sale n sells n units of
// milk and one bag.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/app.hpp"
#include "support/test_store.hpp"

namespace tallyforge::testing {

inline constexpr double kMilkStock = 1e9;

inline std::int64_t add_milk(App& app) {
  Product milk{.name = "Milk",
               .cost_price = 60,
               .sell_price = 80,
               .track_stock = true,
               .stock_qty = kMilkStock};
  milk.barcodes = std::vector<std::string>{"6130000000002"};
  return app.SaveProduct(milk).id;
}

// Each sale carries its number as its id, as the page's cart carries its own: a sale
// sent again after a lost reply is recorded once.
inline void sell_numbered(App& app, std::int64_t milk, int n) {
  app.ProcessSale({{milk, "Milk", static_cast<double>(n), 60, 80}, {-1, "Bag", 1, 0, 5}}, 0,
                  "sale-" + std::to_string(n));
}

inline double numbered_total(int n) { return n * 80.0 + 5; }

// The store at file opens and passes its integrity check; it holds every sale in
// `returned` once, none outside `attempted`, each with both its lines, and the milk's
// stock is down by exactly the sales held.
inline void expect_whole_sales(const std::filesystem::path& file, const std::set<int>& returned,
                               const std::set<int>& attempted) {
  Store store(file, kTestPassphrase);
  auto c = store.connect();
  auto integrity = c->prepare("PRAGMA integrity_check");
  ASSERT_TRUE(integrity.step());
  EXPECT_EQ(integrity.text(0), "ok");

  std::set<int> held;
  double sold = 0;
  auto sales = c->prepare(
      "SELECT s.total_price, (SELECT COUNT(*) FROM sale_items i WHERE i.sale_id = s.id), "
      "(SELECT SUM(quantity * sell_price) FROM sale_items i WHERE i.sale_id = s.id) FROM sales s");
  while (sales.step()) {
    const double total = sales.real(0);
    EXPECT_EQ(sales.int64(1), 2) << "sale of " << total;
    EXPECT_EQ(sales.real(2), total);
    const int n = static_cast<int>((total - 5) / 80);
    EXPECT_EQ(numbered_total(n), total);
    EXPECT_TRUE(held.insert(n).second) << "sale " << n << " held twice";
    sold += n;
  }
  for (const int n : returned) EXPECT_TRUE(held.contains(n)) << "returned sale " << n << " lost";
  for (const int n : held) EXPECT_TRUE(attempted.contains(n)) << "sale " << n << " never made";
  auto orphans =
      c->prepare("SELECT COUNT(*) FROM sale_items WHERE sale_id NOT IN (SELECT id FROM sales)");
  ASSERT_TRUE(orphans.step());
  EXPECT_EQ(orphans.int64(0), 0);
  auto stock = c->prepare("SELECT stock_qty FROM products");
  ASSERT_TRUE(stock.step());
  EXPECT_EQ(stock.real(0), kMilkStock - sold);
}

}  // namespace tallyforge::testing
