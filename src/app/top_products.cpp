// The products that brought a period the most: every sold line, less the returns and,
// for the profit, the damages of the same product, summed per product.

#include <algorithm>

#include "app/app.hpp"
#include "app/period.hpp"
#include "store/transaction.hpp"

namespace tallyforge {
namespace {

constexpr std::size_t kTop = 10;

// Each part of the movements meets the period on its own date column: sold lines (custom
// lines belong to no product), undone sales' lines at the prices they were sold for,
// returns of goods alone and damages at the product's current prices, as the statistics
// value them.
std::string movements_query(const Period& where) {
  return "SELECT m.product_id, COALESCE(p.name, MAX(m.name)), TOTAL(m.quantity), "
         "TOTAL(m.revenue), TOTAL(m.profit) FROM ("
         "SELECT si.product_id AS product_id, si.name AS name, si.quantity AS quantity, "
         "si.quantity * si.sell_price AS revenue, "
         "si.quantity * (si.sell_price - si.cost_price) AS profit "
         "FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE si.product_id > 0 AND " +
         date_condition(where, "s.sale_date") +
         " UNION ALL SELECT product_id, name, -quantity, -quantity * sell_price, "
         "-quantity * (sell_price - cost_price) FROM returns WHERE sale_id IS NOT NULL AND "
         "product_id > 0 AND " +
         date_condition(where, "return_date") +
         " UNION ALL SELECT r.product_id, p.name, -r.quantity, -r.quantity * p.sell_price, "
         "-r.quantity * (p.sell_price - p.cost_price) FROM returns r JOIN products p ON "
         "p.id = r.product_id WHERE r.sale_id IS NULL AND " +
         date_condition(where, "r.return_date") +
         " UNION ALL SELECT d.product_id, p.name, 0, 0, -d.quantity * p.cost_price FROM damages d "
         "JOIN products p ON p.id = d.product_id WHERE " +
         date_condition(where, "d.damage_date") +
         ") m LEFT JOIN products p ON p.id = m.product_id GROUP BY m.product_id";
}

std::vector<TopProduct> top_by(std::vector<TopProduct> products, double TopProduct::*figure) {
  const std::size_t n = std::min(kTop, products.size());
  // Ties go to the lower id, so that the list does not shuffle between two loads.
  std::partial_sort(products.begin(), products.begin() + static_cast<std::ptrdiff_t>(n),
                    products.end(), [&](const TopProduct& a, const TopProduct& b) {
                      if (a.*figure != b.*figure) return a.*figure > b.*figure;
                      return a.ProductID < b.ProductID;
                    });
  products.resize(n);
  return products;
}

}  // namespace

TopProducts App::GetTopProducts(const std::string& period, const std::string& start_date,
                                const std::string& end_date) {
  const Period& where = period_for(period);
  const Bounds bounds = bounds_for(where, start_date, end_date);
  auto c = db_->connect();
  Transaction snapshot(*c, Transaction::Kind::Deferred);
  auto rows = c->prepare(movements_query(where));
  if (bounds.custom) {
    rows.bind(bounds.from, bounds.to, bounds.from, bounds.to, bounds.from, bounds.to, bounds.from,
              bounds.to);
  }
  std::vector<TopProduct> products;
  while (rows.step()) {
    products.push_back(TopProduct{.ProductID = rows.int64(0),
                                  .Name = rows.text(1),
                                  .Quantity = rows.real(2),
                                  .Revenue = rows.real(3),
                                  .Profit = rows.real(4)});
  }
  snapshot.commit();
  return TopProducts{.ByRevenue = top_by(products, &TopProduct::Revenue),
                     .ByProfit = top_by(std::move(products), &TopProduct::Profit)};
}

}  // namespace tallyforge
