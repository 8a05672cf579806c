// A period's statistics for a view that shows them a screen at a time: the totals from
// sums in the store, and the rows a page at a time, each page read through the date
// indexes from where the last one ended.

#include <algorithm>
#include <charconv>

#include "app/app.hpp"
#include "app/operation_error.hpp"
#include "app/reports/hour_split.hpp"
#include "app/reports/period.hpp"
#include "app/reports/statistics_rows.hpp"
#include "app/sales/sale_lines.hpp"
#include "app/sales/undone_sales.hpp"

namespace tallyforge {
namespace {

constexpr std::int64_t kLargestPage = 500;

// Where a page ends: the stored date and the row ID of its last row, written
// "<date>|<id>". Rows are ordered by both, newest first.
struct Cursor {
  std::string date;
  std::int64_t id = 0;

  std::string text() const { return date + "|" + std::to_string(id); }
  bool before(const Cursor& other) const {
    return date != other.date ? date > other.date : id > other.id;
  }
};

std::optional<Cursor> read_cursor(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const auto bar = text.rfind('|');
  Cursor cursor;
  if (bar != std::string::npos) {
    cursor.date = text.substr(0, bar);
    const char* first = text.data() + bar + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, cursor.id);
    if (error == std::errc() && end == last && first != last) return cursor;
  }
  // The page sends back only the cursors it was given.
  throw OperationError("bad_call", "'" + text + "' is not where a page of statistics ends");
}

// A row and the cursor that ends a page on it.
struct Entry {
  Cursor at;
  Sale row;
};

// The condition and order of one kind of row after the cursor; `id` is the expression of
// its row ID, `date` its date column.
std::string page_clause(const std::optional<Cursor>& after, const std::string& date,
                        const std::string& id) {
  std::string clause;
  if (after) {
    clause = " AND (" + date + " < :after_date OR (" + date + " = :after_date AND " + id +
             " < :after_id))";
  }
  return clause + " ORDER BY " + date + " DESC, " + id + " DESC LIMIT :limit";
}

// The parameters of a statement made with within_bounds and page_clause.
void bind_page(Statement& s, const Bounds& bounds, const std::optional<Cursor>& after,
               std::int64_t limit) {
  bounds.bind_to(s);
  if (after) s.bind_named(":after_date", after->date).bind_named(":after_id", after->id);
  s.bind_named(":limit", limit);
}

}  // namespace

StatsTotals App::GetStatisticsTotals(const std::string& period, const std::string& start_date,
                                     const std::string& end_date) {
  return db_->read([&](Connection& c) {
    const Bounds bounds = bounds_for(c, period, start_date, end_date);
    StatsTotals totals;
    // The sales of the hours the period holds whole from their kept sums, those before one
    // by one.
    const HourSplit split = split_at_hours(bounds);
    auto sales = c.prepare(
        "SELECT TOTAL(n), TOTAL(revenue), TOTAL(profit) FROM ("
        "SELECT sales AS n, revenue, profit FROM sale_hours WHERE span >= ? AND span <= ? "
        "UNION ALL SELECT 1, total_price, total_profit FROM sales "
        "WHERE sale_date >= ? AND sale_date <= ?)");
    sales.bind(split.hours.from, split.hours.to, split.head.from, split.head.to);
    if (sales.step()) {
      totals.total_sales = sales.int64(0);
      totals.total_revenue = sales.real(1);
      totals.total_profit = sales.real(2);
    }
    // Everything else the account holds for the period: returns, undone lines, damages.
    auto others =
        c.prepare("SELECT TOTAL(revenue), TOTAL(profit) FROM movements WHERE kind <> 'sale' AND " +
                  within_bounds("at"));
    bounds.bind_to(others);
    if (others.step()) {
      totals.total_revenue += others.real(0);
      totals.total_profit += others.real(1);
    }
    return totals;
  });
}

StatsPage App::GetStatisticsPage(const std::string& period, const std::string& start_date,
                                 const std::string& end_date, const std::string& after,
                                 std::int64_t limit) {
  if (limit < 1 || limit > kLargestPage) {
    throw OperationError("bad_call", "a page of statistics holds 1 to " +
                                         std::to_string(kLargestPage) + " rows, not " +
                                         std::to_string(limit));
  }
  const std::optional<Cursor> cursor = read_cursor(after);
  // Up to one more than the page of each kind: whether a next page exists.
  const std::int64_t wanted = limit + 1;
  std::vector<Entry> entries = db_->read([&](Connection& c) {
    const Bounds bounds = bounds_for(c, period, start_date, end_date);
    LocalDates local_date;
    std::vector<Entry> read;

    auto sales = c.prepare(std::string(kSaleRowSelect) + within_bounds("s.sale_date") +
                           page_clause(cursor, "s.sale_date", "s.id"));
    bind_page(sales, bounds, cursor, wanted);
    std::vector<Sale> sold;
    std::vector<std::string> sold_at;
    while (sales.step()) {
      sold.push_back(sale_row(sales, local_date));
      sold_at.push_back(sales.text(1));
    }
    if (!sold.empty()) {
      // Lines are handed out in ascending sale id.
      std::vector<std::size_t> order(sold.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(),
                [&](std::size_t a, std::size_t b) { return sold[a].id < sold[b].id; });
      std::vector<Sale> ascending;
      for (const auto i : order) ascending.push_back(std::move(sold[i]));
      auto lines = c.prepare(sale_lines_select() +
                             "WHERE si.sale_id BETWEEN ? AND ? ORDER BY si.sale_id, si.id");
      lines.bind(ascending.front().id, ascending.back().id);
      attach_sale_lines(lines, ascending);
      for (std::size_t k = 0; k < order.size(); ++k) {
        read.push_back({{sold_at[order[k]], ascending[k].id}, std::move(ascending[k])});
      }
    }

    for (const GoodsView& view : kGoodsViews) {
      auto goods = c.prepare(goods_select(view.name) + within_bounds("m.at") +
                             page_clause(cursor, "m.at", std::string(view.row_id)));
      bind_page(goods, bounds, cursor, wanted);
      while (goods.step()) {
        Sale row = goods_row(goods, local_date);
        read.push_back({{goods.text(2), row.id}, std::move(row)});
      }
    }

    // Undone sales are few (each is taken back within minutes of being made): all of the
    // period's are grouped, and those after the cursor kept.
    auto undone_rows = c.prepare(undone_sales_query(within_bounds("m.at")));
    bounds.bind_to(undone_rows);
    for (UndoneSale& undone : group_undone_sales(undone_rows, local_date)) {
      const Cursor at{undone.stored_date, return_row_id(undone.first_return_id)};
      if (cursor && !cursor->before(at)) continue;
      read.push_back({at, undone_row(std::move(undone))});
    }
    return read;
  });

  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.at.before(b.at); });
  StatsPage page;
  const auto count = std::min<std::size_t>(entries.size(), static_cast<std::size_t>(limit));
  for (std::size_t i = 0; i < count; ++i) page.sales.push_back(std::move(entries[i].row));
  if (entries.size() > count) page.next = entries[count - 1].at.text();
  return page;
}

}  // namespace tallyforge
