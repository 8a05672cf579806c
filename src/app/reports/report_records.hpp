#pragma once

// The reports on the shop's account as they cross the bridge: a period's statistics, its
// chart and top products, and a day's close.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/json/record_fields.hpp"
#include "app/sales/sale_records.hpp"

namespace tallyforge {

struct StatsSummary {
  std::int64_t total_sales = 0;
  double total_revenue = 0;
  double total_profit = 0;
  std::vector<Sale> sales;
};

// A period's totals alone, as StatsSummary counts them.
struct StatsTotals {
  std::int64_t total_sales = 0;
  double total_revenue = 0;
  double total_profit = 0;
};

// A page of a period's rows, newest first, and where the next page starts: empty after
// the last page. The page hands `next` back as it came.
struct StatsPage {
  std::vector<Sale> sales;
  std::string next;
};

// What a day brought in and what the drawer should hold at its close. Revenue and profit
// are the statistics' own figures for the day (returns and damages taken off, valued as
// the statistics value them); the rest splits them by how the money moved.
struct DayClose {
  std::string day;  // the PC's local date, YYYY-MM-DD
  std::int64_t sales_count = 0;
  double revenue = 0;
  double profit = 0;
  double cash_sales = 0;     // sales not on credit
  double debt_sales = 0;     // sales on credit
  double debt_payments = 0;  // paid in by clients towards their debts
  std::int64_t returns_count = 0;
  double returns_value = 0;
  double returns_paid_back = 0;  // handed back in cash: returns not taken off a client's debt
  std::int64_t damages_count = 0;
  double damages_cost = 0;
  double drawer = 0;  // cash sales + debt payments - returns paid back
};

// A period's takings over time, in the PC's local time: one point per hour for the last
// 24 hours, per day for up to 92 days, per month beyond, empty ones included. Revenue and
// profit are the statistics' (returns and damages taken off), so that the points add up
// to the period's totals; returns and damages are also given on their own.
struct ChartPoint {
  std::string start;  // "YYYY-MM-DD HH:00", "YYYY-MM-DD" or "YYYY-MM"
  double sales = 0;   // what was sold, before returns
  double credit = 0;  // of which on credit
  double revenue = 0;
  double profit = 0;
  double returns = 0;
  double damages = 0;  // at cost
};

struct SalesChart {
  std::string bucket;  // "hour", "day" or "month"
  std::vector<ChartPoint> points;
};

// What a product brought in over a period: its sales less its returns, and the profit
// less its damages, valued as the statistics value them.
struct TopProduct {
  std::int64_t product_id = 0;
  std::string name;
  double quantity = 0;
  double revenue = 0;
  double profit = 0;
};

struct TopProducts {
  std::vector<TopProduct> by_revenue;
  std::vector<TopProduct> by_profit;
};

template <>
struct Fields<StatsSummary> {
  static constexpr auto list = std::make_tuple(Field{"total_sales", &StatsSummary::total_sales},
                                               Field{"total_revenue", &StatsSummary::total_revenue},
                                               Field{"total_profit", &StatsSummary::total_profit},
                                               Field{"sales", &StatsSummary::sales});
};

template <>
struct Fields<StatsTotals> {
  static constexpr auto list = std::make_tuple(Field{"total_sales", &StatsTotals::total_sales},
                                               Field{"total_revenue", &StatsTotals::total_revenue},
                                               Field{"total_profit", &StatsTotals::total_profit});
};

template <>
struct Fields<StatsPage> {
  static constexpr auto list =
      std::make_tuple(Field{"sales", &StatsPage::sales}, Field{"next", &StatsPage::next});
};

template <>
struct Fields<DayClose> {
  static constexpr auto list = std::make_tuple(
      Field{"day", &DayClose::day}, Field{"sales_count", &DayClose::sales_count},
      Field{"revenue", &DayClose::revenue}, Field{"profit", &DayClose::profit},
      Field{"cash_sales", &DayClose::cash_sales}, Field{"debt_sales", &DayClose::debt_sales},
      Field{"debt_payments", &DayClose::debt_payments},
      Field{"returns_count", &DayClose::returns_count},
      Field{"returns_value", &DayClose::returns_value},
      Field{"returns_paid_back", &DayClose::returns_paid_back},
      Field{"damages_count", &DayClose::damages_count},
      Field{"damages_cost", &DayClose::damages_cost}, Field{"drawer", &DayClose::drawer});
};

template <>
struct Fields<ChartPoint> {
  static constexpr auto list =
      std::make_tuple(Field{"start", &ChartPoint::start}, Field{"sales", &ChartPoint::sales},
                      Field{"credit", &ChartPoint::credit}, Field{"revenue", &ChartPoint::revenue},
                      Field{"profit", &ChartPoint::profit}, Field{"returns", &ChartPoint::returns},
                      Field{"damages", &ChartPoint::damages});
};

template <>
struct Fields<SalesChart> {
  static constexpr auto list =
      std::make_tuple(Field{"bucket", &SalesChart::bucket}, Field{"points", &SalesChart::points});
};

template <>
struct Fields<TopProduct> {
  static constexpr auto list =
      std::make_tuple(Field{"product_id", &TopProduct::product_id},
                      Field{"name", &TopProduct::name}, Field{"quantity", &TopProduct::quantity},
                      Field{"revenue", &TopProduct::revenue}, Field{"profit", &TopProduct::profit});
};

template <>
struct Fields<TopProducts> {
  static constexpr auto list = std::make_tuple(Field{"by_revenue", &TopProducts::by_revenue},
                                               Field{"by_profit", &TopProducts::by_profit});
};

}  // namespace tallyforge
