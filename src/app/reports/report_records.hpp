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
  std::int64_t TotalSales = 0;
  double TotalRevenue = 0;
  double TotalProfit = 0;
  std::vector<Sale> Sales;
};

// A period's totals alone, as StatsSummary counts them.
struct StatsTotals {
  std::int64_t TotalSales = 0;
  double TotalRevenue = 0;
  double TotalProfit = 0;
};

// A page of a period's rows, newest first, and where the next page starts: empty after
// the last page. The page hands `Next` back as it came.
struct StatsPage {
  std::vector<Sale> Sales;
  std::string Next;
};

// What a day brought in and what the drawer should hold at its close. Revenue and profit
// are the statistics' own figures for the day (returns and damages taken off, valued as
// the statistics value them); the rest splits them by how the money moved.
struct DayClose {
  std::string Day;  // the PC's local date, YYYY-MM-DD
  std::int64_t SalesCount = 0;
  double Revenue = 0;
  double Profit = 0;
  double CashSales = 0;     // sales not on credit
  double DebtSales = 0;     // sales on credit
  double DebtPayments = 0;  // paid in by clients towards their debts
  std::int64_t ReturnsCount = 0;
  double ReturnsValue = 0;
  double ReturnsPaidBack = 0;  // handed back in cash: returns not taken off a client's debt
  std::int64_t DamagesCount = 0;
  double DamagesCost = 0;
  double Drawer = 0;  // cash sales + debt payments - returns paid back
};

// A period's takings over time, in the PC's local time: one point per hour for the last
// 24 hours, per day for up to 92 days, per month beyond, empty ones included. Revenue and
// profit are the statistics' (returns and damages taken off), so that the points add up
// to the period's totals; returns and damages are also given on their own.
struct ChartPoint {
  std::string Start;  // "YYYY-MM-DD HH:00", "YYYY-MM-DD" or "YYYY-MM"
  double Sales = 0;   // what was sold, before returns
  double Credit = 0;  // of which on credit
  double Revenue = 0;
  double Profit = 0;
  double Returns = 0;
  double Damages = 0;  // at cost
};

struct SalesChart {
  std::string Bucket;  // "hour", "day" or "month"
  std::vector<ChartPoint> Points;
};

// What a product brought in over a period: its sales less its returns, and the profit
// less its damages, valued as the statistics value them.
struct TopProduct {
  std::int64_t ProductID = 0;
  std::string Name;
  double Quantity = 0;
  double Revenue = 0;
  double Profit = 0;
};

struct TopProducts {
  std::vector<TopProduct> ByRevenue;
  std::vector<TopProduct> ByProfit;
};

template <>
struct Fields<StatsSummary> {
  static constexpr auto list = std::make_tuple(Field{"total_sales", &StatsSummary::TotalSales},
                                               Field{"total_revenue", &StatsSummary::TotalRevenue},
                                               Field{"total_profit", &StatsSummary::TotalProfit},
                                               Field{"sales", &StatsSummary::Sales});
};

template <>
struct Fields<StatsTotals> {
  static constexpr auto list = std::make_tuple(Field{"total_sales", &StatsTotals::TotalSales},
                                               Field{"total_revenue", &StatsTotals::TotalRevenue},
                                               Field{"total_profit", &StatsTotals::TotalProfit});
};

template <>
struct Fields<StatsPage> {
  static constexpr auto list =
      std::make_tuple(Field{"sales", &StatsPage::Sales}, Field{"next", &StatsPage::Next});
};

template <>
struct Fields<DayClose> {
  static constexpr auto list = std::make_tuple(
      Field{"day", &DayClose::Day}, Field{"sales_count", &DayClose::SalesCount},
      Field{"revenue", &DayClose::Revenue}, Field{"profit", &DayClose::Profit},
      Field{"cash_sales", &DayClose::CashSales}, Field{"debt_sales", &DayClose::DebtSales},
      Field{"debt_payments", &DayClose::DebtPayments},
      Field{"returns_count", &DayClose::ReturnsCount},
      Field{"returns_value", &DayClose::ReturnsValue},
      Field{"returns_paid_back", &DayClose::ReturnsPaidBack},
      Field{"damages_count", &DayClose::DamagesCount},
      Field{"damages_cost", &DayClose::DamagesCost}, Field{"drawer", &DayClose::Drawer});
};

template <>
struct Fields<ChartPoint> {
  static constexpr auto list =
      std::make_tuple(Field{"start", &ChartPoint::Start}, Field{"sales", &ChartPoint::Sales},
                      Field{"credit", &ChartPoint::Credit}, Field{"revenue", &ChartPoint::Revenue},
                      Field{"profit", &ChartPoint::Profit}, Field{"returns", &ChartPoint::Returns},
                      Field{"damages", &ChartPoint::Damages});
};

template <>
struct Fields<SalesChart> {
  static constexpr auto list =
      std::make_tuple(Field{"bucket", &SalesChart::Bucket}, Field{"points", &SalesChart::Points});
};

template <>
struct Fields<TopProduct> {
  static constexpr auto list =
      std::make_tuple(Field{"product_id", &TopProduct::ProductID}, Field{"name", &TopProduct::Name},
                      Field{"quantity", &TopProduct::Quantity},
                      Field{"revenue", &TopProduct::Revenue}, Field{"profit", &TopProduct::Profit});
};

template <>
struct Fields<TopProducts> {
  static constexpr auto list = std::make_tuple(Field{"by_revenue", &TopProducts::ByRevenue},
                                               Field{"by_profit", &TopProducts::ByProfit});
};

}  // namespace tallyforge
