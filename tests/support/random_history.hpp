#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "app/app.hpp"

namespace tallyforge::testing {

// Dates a table's row as stored: UTC text.
inline void date_row(App& app, const char* table, const char* column, std::int64_t id,
                     const std::string& utc) {
  auto c = app.store().connect();
  auto s = c->prepare(std::string("UPDATE ") + table + " SET " + column + " = ? WHERE id = ?");
  s.bind(utc, id);
  s.run();
}

inline std::int64_t last_id(App& app, const char* table) {
  auto c = app.store().connect();
  auto s = c->prepare(std::string("SELECT MAX(id) FROM ") + table);
  return s.step() ? s.int64(0) : 0;
}

// Four products (codes 6130000000011 to ...14), a client, and 150 random sales (cash and
// on credit, some undone), returns, damages and payments, each dated at a random second
// from `first` (seconds since 1970, UTC) for `span` seconds. The same seed, the same history.
inline void make_random_history(App& app, std::int64_t first, int span) {
  std::mt19937 random(20261215);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int p = 1; p <= 4; ++p) {
    Product product{
        .name = "P" + std::to_string(p), .cost_price = 40.0 + p, .sell_price = 70.0 + p};
    product.barcodes = std::vector<std::string>{"61300000000" + std::to_string(10 + p)};
    app.SaveProduct(product);
  }
  const Client client = app.SaveClient("Karim");
  auto instant = [&] {
    auto c = app.store().connect();
    auto s = c->prepare("SELECT datetime(?, 'unixepoch')");
    s.bind(first + pick(span));
    s.step();
    return s.text(0);
  };
  for (int i = 0; i < 150; ++i) {
    const std::int64_t product_id = 1 + pick(4);
    const double quantity = 1 + pick(3) + (pick(2) == 0 ? 0.25 : 0);
    switch (pick(5)) {
      case 0:
      case 1: {
        const std::string id = "sale-" + std::to_string(i);
        app.ProcessSale({{product_id, "x", quantity, 40, 75.5}, {-1, "Custom", 1, 0, 20}},
                        pick(2) == 0 ? client.id : 0, id);
        if (pick(6) == 0) {
          app.UndoSale(id, "");
          date_row(app, "returns", "return_date", last_id(app, "returns"), instant());
        }
        date_row(app, "sales", "sale_date", last_id(app, "sales"), instant());
        break;
      }
      case 2:
        app.ProcessReturn(product_id, quantity, "");
        date_row(app, "returns", "return_date", last_id(app, "returns"), instant());
        break;
      case 3:
        app.RecordDamage(product_id, quantity, "");
        date_row(app, "damages", "damage_date", last_id(app, "damages"), instant());
        break;
      default:
        app.AddPayment(client.id, 10 + pick(90));
        date_row(app, "payments", "payment_date", last_id(app, "payments"), instant());
    }
  }
}

// The custom period the recent history is checked over, as stored (UTC) dates.
struct CustomDays {
  std::string from;
  std::string to;
};

// A random history of the last 40 days, then a new price for P2 and P4 deleted: the rows
// every period's figures are checked against. Returns a custom period inside it.
inline CustomDays make_recent_history(App& app) {
  auto c = app.store().connect();
  auto now = c->prepare("SELECT unixepoch('now'), date('now', '-20 days'), date('now', '-2 days')");
  now.step();
  make_random_history(app, now.int64(0) - 40 * 86400, 40 * 86400);
  Product changed = app.GetProductByBarcode("6130000000012");
  changed.sell_price = 99.5;
  app.SaveProduct(changed);
  app.DeleteProduct(4);
  return CustomDays{now.text(1), now.text(2)};
}

}  // namespace tallyforge::testing
