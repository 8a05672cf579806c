/*
 * Writes the SQL of the views that turn sales, undone sale lines, goods returns and damages into
 * one list of signed movements. The worth of a sale line comes from shared patterns, which
 * line_worth fits to a table alias. The views share one column list, so movements can stack them
 * and a plain sum over its rows gives totals.
 */
#include "store/account.hpp"

namespace tallyforge {

// Puts row in place of each '#': "#.quantity * #.sell_price" with "si" gives "si.quantity *
// si.sell_price". Text without a '#' comes back unchanged.
std::string line_worth(std::string_view expression, std::string_view row) {
  std::string out;
  for (const char c : expression) {
    if (c == '#') {
      out += row;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<AccountView> account_views() {
  const std::string si_revenue = line_worth(kLineRevenue, "si");
  const std::string si_profit = line_worth(kLineProfit, "si");
  const std::string r_revenue = line_worth(kLineRevenue, "r");
  const std::string r_profit = line_worth(kLineProfit, "r");
  // A goods-alone return or damage is valued at its product's prices while it exists.
  const auto priced = [](std::string_view row, std::string_view column) {
    const std::string c(column);
    return "CASE WHEN p.id IS NOT NULL THEN p." + c + " ELSE " + std::string(row) + "." + c +
           " END";
  };
  // Reads "CASE WHEN p.id IS NOT NULL THEN p.cost_price ELSE r.cost_price END", so it works only
  // in a select that left-joins products as p.
  const std::string r_cost = priced("r", "cost_price");
  const std::string r_sell = priced("r", "sell_price");
  const std::string d_cost = priced("d", "cost_price");
  const std::string d_sell = priced("d", "sell_price");
  // Goods returns are found by their date: the unary + keeps SQLite from reading them all
  // through the index of the sales that undone lines belong to.
  const std::string columns =
      "kind, id, sale_id, at, day, product_id, name, quantity, cost_price, sell_price, sold, "
      "revenue, cost, profit, client_id, reason";
  // The columns are named here, not in the selects, so each select must give its sixteen values in
  // exactly this order.
  const auto view = [&](const char* name, const std::string& select) {
    return AccountView{name,
                       std::string("CREATE VIEW ") + name + " (" + columns + ") AS " + select};
  };
  // In each view profit is revenue less cost. Two pieces costing 3 and sold at 5, without a
  // discount, give 10, 6 and 4 as a sale, -10, -6 and -4 when returned, and 0, 6 and -6 when
  // damaged. The parentheses put the minus before a whole pattern, not its first term. Goods rows
  // with neither a product nor a price of their own are left out. UNION ALL matches columns by
  // position and keeps equal rows, which a plain UNION would merge.
  return {
      view("sold_lines",
           "SELECT 'sale', si.id, s.id, s.sale_date, date(s.sale_date, 'localtime'), "
           "si.product_id, si.name, si.quantity, si.cost_price, si.sell_price, si.quantity, " +
               si_revenue + ", " + si_revenue + " - (" + si_profit + "), " + si_profit +
               ", s.client_id, '' FROM sales s JOIN sale_items si ON si.sale_id = s.id"),
      view("undone_lines",
           "SELECT 'undone', r.id, r.sale_id, r.return_date, date(r.return_date, 'localtime'), "
           "r.product_id, r.name, r.quantity, r.cost_price, r.sell_price, -r.quantity, -(" +
               r_revenue + "), -(" + r_revenue + ") + (" + r_profit + "), -(" + r_profit +
               "), s.client_id, COALESCE(r.reason, '') "
               "FROM returns r JOIN sales s ON s.id = r.sale_id"),
      view("goods_returns",
           "SELECT 'return', r.id, NULL, r.return_date, date(r.return_date, 'localtime'), "
           "r.product_id, COALESCE(p.name, r.name, ''), r.quantity, " +
               r_cost + ", " + r_sell + ", -r.quantity, -r.quantity * " + r_sell +
               ", -r.quantity * " + r_cost + ", -r.quantity * (" + r_sell + " - " + r_cost +
               "), NULL, COALESCE(r.reason, '') "
               "FROM returns r LEFT JOIN products p ON p.id = r.product_id "
               "WHERE +r.sale_id IS NULL AND (p.id IS NOT NULL OR r.sell_price IS NOT NULL)"),
      view("goods_damages",
           "SELECT 'damage', d.id, NULL, d.damage_date, date(d.damage_date, 'localtime'), "
           "d.product_id, COALESCE(p.name, d.name, ''), d.quantity, " +
               d_cost + ", " + d_sell + ", 0, 0, d.quantity * " + d_cost + ", -d.quantity * " +
               d_cost +
               ", NULL, COALESCE(d.reason, '') "
               "FROM damages d LEFT JOIN products p ON p.id = d.product_id "
               "WHERE p.id IS NOT NULL OR d.cost_price IS NOT NULL"),
      view("movements",
           "SELECT * FROM sold_lines UNION ALL SELECT * FROM undone_lines "
           "UNION ALL SELECT * FROM goods_returns UNION ALL SELECT * FROM goods_damages"),
  };
}

}  // namespace tallyforge
