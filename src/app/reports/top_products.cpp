// The products that brought a period the most: every sold line, less the returns and,
// for the profit, the damages of the same product, summed per product.

#include <algorithm>
#include <unordered_map>

#include "app/app.hpp"
#include "app/reports/period.hpp"
#include "store/account.hpp"

namespace tallyforge {
namespace {

constexpr std::size_t kTop = 10;

// The period's first and last stored dates (lo and hi), and the first and last days and
// months that it holds whole. Dates are "YYYY-MM-DD HH:MM:SS", so a day or a month is
// whole in the period when its first second is at or after lo and its last at or before
// hi.
std::string edges_query() {
  return "WITH bounds AS (SELECT :from AS lo, :to AS hi), edges AS (SELECT lo, hi, "
         "CASE WHEN substr(lo, 1, 10) || ' 00:00:00' >= lo THEN substr(lo, 1, 10) "
         "ELSE COALESCE(date(substr(lo, 1, 10), '+1 day'), '9999-12-31') END AS first_day, "
         "CASE WHEN substr(hi, 1, 10) || ' 23:59:59' <= hi THEN substr(hi, 1, 10) "
         "ELSE COALESCE(date(substr(hi, 1, 10), '-1 day'), '0000-00-00') END AS last_day, "
         "CASE WHEN substr(lo, 1, 7) || '-01 00:00:00' >= lo THEN substr(lo, 1, 7) "
         "ELSE COALESCE(strftime('%Y-%m', substr(lo, 1, 7) || '-01', '+1 month'), '9999-12') "
         "END AS first_month, "
         "CASE WHEN date(substr(hi, 1, 7) || '-01', '+1 month', '-1 day') || ' 23:59:59' <= hi "
         "THEN substr(hi, 1, 7) "
         "ELSE COALESCE(strftime('%Y-%m', substr(hi, 1, 7) || '-01', '-1 month'), '0000-00') "
         "END AS last_month FROM bounds) ";
}

// Each part of the movements meets the period on its own date column. Sold lines (custom
// lines belong to no product) come from the kept sums of the whole months the period
// holds, of its whole days before and after those months, and one by one for the hours
// before its first and after its last whole day: ranges that no line is in twice (a day
// sorts after its month's "YYYY-MM" and before "YYYY-MM-99"). The one row of edges comes
// first (CROSS JOIN keeps that order), and each range is read through its index between
// the two bounds that make it small (a unary + keeps SQLite from choosing another). Lines
// are worth what the account says, and so are the returns, undone lines and damages read
// from it.
std::string movements_query() {
  constexpr const char* kSums =
      "SELECT d.product_id, d.name, d.quantity, d.revenue, d.profit FROM edges e CROSS JOIN ";
  const std::string lines =
      "SELECT si.product_id, si.name, si.quantity, " + line_worth(kLineRevenue, "si") + ", " +
      line_worth(kLineProfit, "si") +
      " FROM edges e CROSS JOIN sales s JOIN sale_items si ON si.sale_id = s.id "
      "WHERE si.product_id > 0 AND ";
  return edges_query() + kSums +
         "product_months d ON d.span >= e.first_month AND d.span <= e.last_month" + " UNION ALL " +
         kSums +
         "product_days d ON d.span >= e.first_day AND d.span < e.first_month "
         "AND +d.span <= e.last_day" +
         " UNION ALL " + kSums +
         "product_days d ON d.span > e.last_month || '-99' AND d.span <= e.last_day "
         "AND +d.span >= e.first_day AND +d.span >= e.first_month" +
         " UNION ALL " + lines +
         "s.sale_date >= e.lo AND s.sale_date < e.first_day || ' 00:00:00' "
         "AND +s.sale_date <= e.hi" +
         " UNION ALL " + lines +
         "s.sale_date > e.last_day || ' 23:59:59' AND s.sale_date <= e.hi "
         "AND +s.sale_date >= e.first_day || ' 00:00:00' AND +s.sale_date >= e.lo" +
         " UNION ALL SELECT product_id, name, sold, revenue, profit FROM movements "
         "WHERE kind <> 'sale' AND product_id > 0 AND " +
         within_bounds("at");
}

std::vector<TopProduct> top_by(std::vector<TopProduct> products, double TopProduct::*figure) {
  const std::size_t n = std::min(kTop, products.size());
  // Ties go to the lower id, so that the list does not shuffle between two loads.
  std::partial_sort(products.begin(), products.begin() + static_cast<std::ptrdiff_t>(n),
                    products.end(), [&](const TopProduct& a, const TopProduct& b) {
                      if (a.*figure != b.*figure) return a.*figure > b.*figure;
                      return a.product_id < b.product_id;
                    });
  products.resize(n);
  return products;
}

}  // namespace

TopProducts App::GetTopProducts(const std::string& period, const std::string& start_date,
                                const std::string& end_date) {
  return db_->read([&](Connection& c) {
    const Bounds bounds = bounds_for(c, period, start_date, end_date);
    auto rows = c.prepare(movements_query());
    bounds.bind_to(rows);
    // Summed here rather than by SQLite's GROUP BY, which sorts a year's hundred thousand
    // rows first. A product goes by the name it has now, or (deleted since) by the greatest
    // of the names it was sold under, as the kept sums keep it.
    std::unordered_map<std::int64_t, TopProduct> sums;
    while (rows.step()) {
      TopProduct& p = sums[rows.int64(0)];
      std::string name = rows.text(1);
      if (name > p.name) p.name = std::move(name);
      p.quantity += rows.real(2);
      p.revenue += rows.real(3);
      p.profit += rows.real(4);
    }
    std::vector<TopProduct> products;
    products.reserve(sums.size());
    for (auto& [id, p] : sums) {
      p.product_id = id;
      products.push_back(std::move(p));
    }
    TopProducts top{.by_revenue = top_by(products, &TopProduct::revenue),
                    .by_profit = top_by(std::move(products), &TopProduct::profit)};
    auto name = c.prepare("SELECT name FROM products WHERE id = ?");
    for (auto* list : {&top.by_revenue, &top.by_profit}) {
      for (TopProduct& p : *list) {
        name.reset();
        name.bind(p.product_id);
        if (name.step()) p.name = name.text(0);
      }
    }
    return top;
  });
}

}  // namespace tallyforge
