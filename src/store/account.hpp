#pragma once

// The shop's one account: what every movement of goods is worth, written once. Every
// figure (statistics, chart, top products, day close, client balances, exports) reads the
// view `movements`, or a sum kept from the same expressions, never a valuation of its own.

#include <string>
#include <string_view>
#include <vector>

namespace tallyforge {

// What a sold line brings in: its amount to the centime as the till charged it, or, for a
// line stored before amounts were kept, its quantity times its price. `#` stands for the
// row (a table alias or NEW).
inline constexpr std::string_view kLineRevenue = "COALESCE(#.amount, #.quantity * #.sell_price)";
// What a sold line adds to the profit: its revenue less its cost. A custom line (no
// product) has no known cost, so it adds nothing.
inline constexpr std::string_view kLineProfit =
    "CASE WHEN #.product_id > 0 THEN COALESCE(#.amount, #.quantity * #.sell_price) - "
    "#.quantity * #.cost_price ELSE 0 END";

// `expression` said of the row `row`.
std::string line_worth(std::string_view expression, std::string_view row);

// The account's views, in the order they are made: one per kind of movement, and
// `movements`, all of them. One row per movement, every one valued here:
//   kind        'sale' (sold_lines: a sold line), 'undone' (undone_lines: a line of a sale
//               taken back whole, at the worth it was sold for), 'return' (goods_returns:
//               goods brought back alone, at the product's current prices) or 'damage'
//               (goods_damages: goods written off, at cost)
//   id          the line's, return's or damage's own id
//   sale_id     the sale of a sold or undone line, NULL otherwise
//   at          the stored time (UTC, "YYYY-MM-DD HH:MM:SS"); day: its local calendar day
//   product_id, name, quantity (as recorded), cost_price, sell_price (the prices valued at)
//   sold        what it adds to the quantity sold (a damage sells nothing)
//   revenue, cost, profit   what it adds to each; profit = revenue - cost
//   client_id   the client of a sold or undone line's sale, NULL otherwise
//   reason      why goods came back or were written off ('' when none)
// A return or damage of a product deleted since keeps the name and prices it had when it
// was deleted (kept on its row by the deletion); one whose product went before those were
// kept has no worth to give and is not a movement. A reader of one kind reads its own
// view, which SQLite reads through the table's indexes as if it were the table.
struct AccountView {
  std::string name;
  std::string sql;
};
std::vector<AccountView> account_views();

}  // namespace tallyforge
