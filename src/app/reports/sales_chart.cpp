// A period's takings over time: sales, returns and damages summed per local hour, day or
// month. The sales of whole hours come from their kept sums; returns and damages, which
// are few, are read one by one. Never the lines, so a long period stays quick.

#include <algorithm>
#include <map>

#include "app/app.hpp"
#include "app/local_date.hpp"
#include "app/reports/hour_split.hpp"
#include "app/reports/period.hpp"

namespace tallyforge {
namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
// Longer periods are drawn by the month: a bar a day would be too thin to read.
constexpr std::int64_t kMostDays = 92;

enum class Bucket { Hour, Day, Month };

// The point a local time ("YYYY-MM-DD HH:MM:SS") falls in.
std::string bucket_of(Bucket bucket, const std::string& local) {
  switch (bucket) {
    case Bucket::Hour:
      return local.substr(0, 13) + ":00";
    case Bucket::Day:
      return local.substr(0, 10);
    case Bucket::Month:
      return local.substr(0, 7);
  }
  return local;
}

// Every point from the local time `first` to `last`, so that a quiet hour or day shows
// as an empty one rather than not at all.
void add_empty_points(std::map<std::string, ChartPoint>& points, Bucket bucket,
                      std::int64_t first_utc, std::int64_t last_utc, LocalDates& local_date) {
  const std::string last = bucket_of(bucket, local_date(calendar_stamp(last_utc)));
  if (bucket == Bucket::Hour) {
    for (std::int64_t at = first_utc; at <= last_utc + kHour; at += kHour) {
      const std::string key = bucket_of(bucket, local_date(calendar_stamp(at)));
      if (key > last) break;
      points.try_emplace(key);
    }
    return;
  }
  // Days and months step through the calendar of the local dates themselves, never past
  // the period's end whatever the keys compare as.
  const std::string first_day = local_date(calendar_stamp(first_utc)).substr(0, 10);
  for (std::int64_t day = *utc_seconds(first_day + " 00:00:00"); day <= last_utc + kDay;
       day += kDay) {
    const std::string key = bucket_of(bucket, calendar_stamp(day));
    if (key > last) break;
    points.try_emplace(key);
  }
}

}  // namespace

SalesChart App::GetSalesChart(const std::string& period, const std::string& start_date,
                              const std::string& end_date) {
  return db_->read([&](Connection& c) {
    const Bounds bounds = bounds_for(c, period, start_date, end_date);

    // The period's first and last instants as stored (UTC), for its empty points: a fixed
    // period ends now, and one open at its start begins with its first movement.
    const auto open_start = [&] {
      auto first = c.prepare("SELECT MIN(at) FROM movements WHERE " + within_bounds("at"));
      bounds.bind_to(first);
      first.step();
      return utc_seconds(first.text(0));
    };
    const auto from = bounds.from.empty() ? open_start() : utc_seconds(bounds.from);
    auto now = c.prepare("SELECT unixepoch('now')");
    now.step();
    const std::int64_t last =
        bounds.custom && bounds.to != kOpenEnd ? *utc_seconds(bounds.to) : now.int64(0);
    const std::int64_t first = from.value_or(last + 1);

    SalesChart chart;
    Bucket bucket = Bucket::Day;
    if (bounds.key == "24h") {
      bucket = Bucket::Hour;
      chart.bucket = "hour";
    } else if ((last - first) / kDay > kMostDays) {
      bucket = Bucket::Month;
      chart.bucket = "month";
    } else {
      chart.bucket = "day";
    }

    LocalDates local_date;
    std::map<std::string, ChartPoint> points;
    if (last >= first) add_empty_points(points, bucket, first, last, local_date);
    auto point = [&](const std::string& utc) -> ChartPoint& {
      return points[bucket_of(bucket, local_date(utc))];
    };

    auto add_sale = [&](ChartPoint& p, double revenue, double credit, double profit) {
      p.sales += revenue;
      p.credit += credit;
      p.revenue += revenue;
      p.profit += profit;
    };
    // Sales one by one: those before the period's first whole hour, and those of a whole
    // hour that falls in two points (where the local clock is not a whole number of hours
    // from UTC).
    auto sales = c.prepare(
        "SELECT sale_date, total_price, CASE WHEN client_id IS NOT NULL THEN total_price ELSE 0 "
        "END, total_profit FROM sales WHERE sale_date >= ? AND sale_date <= ?");
    auto add_sales = [&](const DateRange& range) {
      sales.reset();
      sales.bind(range.from, range.to);
      while (sales.step()) {
        add_sale(point(sales.text(0)), sales.real(1), sales.real(2), sales.real(3));
      }
    };
    const HourSplit split = split_at_hours(bounds);
    add_sales(split.head);
    auto hours = c.prepare(
        "SELECT span, revenue, credit, profit FROM sale_hours WHERE span >= ? AND span <= ?");
    hours.bind(split.hours.from, split.hours.to);
    while (hours.step()) {
      const std::string span = hours.text(0);
      const std::string opens_in = bucket_of(bucket, local_date(span + ":00:00"));
      if (opens_in == bucket_of(bucket, local_date(span + ":59:59"))) {
        add_sale(points[opens_in], hours.real(1), hours.real(2), hours.real(3));
      } else {
        add_sales({span + ":00:00", span + ":59:59"});
      }
    }

    // Returns and undone lines are what they take back; damages, their loss at cost.
    auto others = c.prepare(
        "SELECT at, kind = 'damage', revenue, cost, profit FROM movements WHERE kind <> 'sale' "
        "AND " +
        within_bounds("at"));
    bounds.bind_to(others);
    while (others.step()) {
      ChartPoint& p = point(others.text(0));
      if (others.int64(1) != 0) {
        p.damages += others.real(3);
      } else {
        p.returns -= others.real(2);
        p.revenue += others.real(2);
      }
      p.profit += others.real(4);
    }

    chart.points.reserve(points.size());
    for (auto& [start, p] : points) {
      p.start = start;
      chart.points.push_back(std::move(p));
    }
    return chart;
  });
}

}  // namespace tallyforge
