#pragma once

// The records that cross the bridge. Lists that an operation may leave unstarted are
// optional: no list is written as null, an empty one as [].

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/json_codec.hpp"
#include "app/json_text.hpp"

namespace tallyforge {

// A barcode printed on a case or tray: one scan of it is Quantity units of the product,
// from 2 to kLargestPack.
struct Pack {
  std::string Barcode;
  std::int64_t Quantity = 0;
};

inline constexpr std::int64_t kLargestPack = 9999;

struct Product {
  std::int64_t ID = 0;
  std::string Name;
  double CostPrice = 0;
  double SellPrice = 0;
  std::optional<std::vector<std::string>> Barcodes;
  // Absent on a save, the product's packs stay as stored.
  std::optional<std::vector<Pack>> Packs;
  bool TrackStock = false;
  double StockQty = 0;
  bool InQuickSell = false;
  bool IsWeighable = false;
  std::int64_t SortOrder = 0;
  // The stock at or below which the product is to be reordered; empty takes the shop's
  // default (GetDefaultMinStock), and 0 leaves the product unwatched.
  std::optional<double> MinStock;
  // On a save only: the stock the editor loaded. Present, the save applies the user's
  // change of StockQty to the stock as stored now, keeping the sales made meanwhile.
  std::optional<double> LoadedStock;
};

struct SaleItem {
  std::int64_t ProductID = 0;
  std::string Name;
  double Quantity = 0;
  double CostPrice = 0;
  double SellPrice = 0;
};

struct Sale {
  std::int64_t ID = 0;
  std::string Date;
  std::optional<std::vector<SaleItem>> Items;
  double TotalPrice = 0;
  double TotalProfit = 0;
  bool IsDamage = false;
  std::string Reason;
  bool IsReturn = false;
  std::int64_t ClientID = 0;
  std::string ClientName;
};

struct Client {
  std::int64_t ID = 0;
  std::string Name;
  double Balance = 0;
};

struct ClientHistoryItem {
  std::int64_t ID = 0;
  std::string Date;
  std::string Type;
  double Amount = 0;
  std::optional<std::vector<SaleItem>> Items;
};

struct ClientHistoryResponse {
  std::optional<std::vector<ClientHistoryItem>> History;
  double Balance = 0;
};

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

// One row of a product file as read from its cells: each value is the cell's text, and
// the import reads amounts, flags and codes from it by one set of rules.
struct ImportRow {
  std::optional<std::string> Barcode;
  std::optional<std::string> Name;
  std::optional<std::string> CostPrice;
  std::optional<std::string> SellPrice;
  std::optional<std::string> StockQty;
  std::optional<std::string> IsWeighable;
  // One pack, or several with their codes and quantities each separated by '|'.
  std::optional<std::string> PackBarcode;
  std::optional<std::string> PackQuantity;
  // The code cells were numbers in the workbook, which drop a code's leading zeros.
  bool BarcodeWasNumber = false;
  bool PackBarcodeWasNumber = false;
};

struct ImportOptions {
  bool DryRun = false;
  // What a row whose barcode the store already has does: "update", "add_stock" or "skip".
  std::string Existing;
  // Take out the products of the built-in catalogue that were never sold, in the import's
  // transaction, except those a row of the file matches.
  bool RemoveBuiltin = false;
};

struct RefusedRow {
  std::int64_t Row = 0;  // counted from 1, as the rows were sent
  std::string Reason;
};

// How an accepted row was read where it was not as the file wrote it.
struct RowNote {
  std::int64_t Row = 0;  // counted from 1, as the rows were sent
  std::string Note;
};

struct ImportResult {
  std::int64_t Created = 0;
  std::int64_t Updated = 0;
  std::int64_t Unchanged = 0;
  std::vector<RefusedRow> Refused;
  std::vector<RowNote> Notes;
  // The built-in products taken out (or, on a dry run, that would be), by id.
  std::vector<std::int64_t> Removed;
  // The products the write created or changed, by id in the order of their rows, so that
  // the page reloads only those; none on a dry run.
  std::vector<std::int64_t> Written;
};

// One key of a record's JSON and the member it maps to.
template <typename Record, typename Member>
struct Field {
  const char* key;
  Member Record::*member;
};

// A key that is only read: a record's results never carry it.
template <typename Record, typename Member>
struct InputField {
  const char* key;
  Member Record::*member;
};

// Each record's keys, in order: one list that serves writing and reading alike.
template <typename Record>
struct Fields;

template <>
struct Fields<Pack> {
  static constexpr auto list =
      std::make_tuple(Field{"barcode", &Pack::Barcode}, Field{"quantity", &Pack::Quantity});
};

template <>
struct Fields<Product> {
  static constexpr auto list = std::make_tuple(
      Field{"id", &Product::ID}, Field{"name", &Product::Name},
      Field{"cost_price", &Product::CostPrice}, Field{"sell_price", &Product::SellPrice},
      Field{"barcodes", &Product::Barcodes}, Field{"packs", &Product::Packs},
      Field{"track_stock", &Product::TrackStock}, Field{"stock_qty", &Product::StockQty},
      Field{"in_quick_sell", &Product::InQuickSell}, Field{"is_weighable", &Product::IsWeighable},
      Field{"min_stock", &Product::MinStock},
      // Ignored on input by the operations, and handed back as it came.
      Field{"sort_order", &Product::SortOrder}, InputField{"loaded_stock", &Product::LoadedStock});
};

template <>
struct Fields<SaleItem> {
  static constexpr auto list = std::make_tuple(
      Field{"product_id", &SaleItem::ProductID}, Field{"name", &SaleItem::Name},
      Field{"quantity", &SaleItem::Quantity}, Field{"cost_price", &SaleItem::CostPrice},
      Field{"sell_price", &SaleItem::SellPrice});
};

template <>
struct Fields<Sale> {
  static constexpr auto list = std::make_tuple(
      Field{"id", &Sale::ID}, Field{"date", &Sale::Date}, Field{"items", &Sale::Items},
      Field{"total_price", &Sale::TotalPrice}, Field{"total_profit", &Sale::TotalProfit},
      Field{"is_damage", &Sale::IsDamage}, Field{"reason", &Sale::Reason},
      Field{"is_return", &Sale::IsReturn}, Field{"client_id", &Sale::ClientID},
      Field{"client_name", &Sale::ClientName});
};

template <>
struct Fields<Client> {
  static constexpr auto list = std::make_tuple(
      Field{"id", &Client::ID}, Field{"name", &Client::Name}, Field{"balance", &Client::Balance});
};

template <>
struct Fields<ImportRow> {
  static constexpr auto list = std::make_tuple(
      Field{"barcode", &ImportRow::Barcode}, Field{"name", &ImportRow::Name},
      Field{"cost_price", &ImportRow::CostPrice}, Field{"sell_price", &ImportRow::SellPrice},
      Field{"stock_qty", &ImportRow::StockQty}, Field{"is_weighable", &ImportRow::IsWeighable},
      Field{"pack_barcode", &ImportRow::PackBarcode},
      Field{"pack_quantity", &ImportRow::PackQuantity},
      Field{"barcode_was_number", &ImportRow::BarcodeWasNumber},
      Field{"pack_barcode_was_number", &ImportRow::PackBarcodeWasNumber});
};

template <>
struct Fields<ImportOptions> {
  static constexpr auto list = std::make_tuple(
      Field{"dry_run", &ImportOptions::DryRun}, Field{"existing", &ImportOptions::Existing},
      Field{"remove_builtin", &ImportOptions::RemoveBuiltin});
};

template <>
struct Fields<RefusedRow> {
  static constexpr auto list =
      std::make_tuple(Field{"row", &RefusedRow::Row}, Field{"reason", &RefusedRow::Reason});
};

template <>
struct Fields<RowNote> {
  static constexpr auto list =
      std::make_tuple(Field{"row", &RowNote::Row}, Field{"note", &RowNote::Note});
};

template <>
struct Fields<ImportResult> {
  static constexpr auto list = std::make_tuple(
      Field{"created", &ImportResult::Created}, Field{"updated", &ImportResult::Updated},
      Field{"unchanged", &ImportResult::Unchanged}, Field{"refused", &ImportResult::Refused},
      Field{"notes", &ImportResult::Notes}, Field{"removed", &ImportResult::Removed},
      Field{"written", &ImportResult::Written});
};

template <>
struct Fields<ClientHistoryItem> {
  static constexpr auto list = std::make_tuple(
      Field{"id", &ClientHistoryItem::ID}, Field{"date", &ClientHistoryItem::Date},
      Field{"type", &ClientHistoryItem::Type}, Field{"amount", &ClientHistoryItem::Amount},
      Field{"items", &ClientHistoryItem::Items});
};

template <>
struct Fields<ClientHistoryResponse> {
  static constexpr auto list = std::make_tuple(Field{"history", &ClientHistoryResponse::History},
                                               Field{"balance", &ClientHistoryResponse::Balance});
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

template <typename Record>
concept RecordType = requires {
  Fields<Record>::list;
};

template <typename Record, typename Member>
void write_field(json_text::Object& object, const Field<Record, Member>& f, const Record& record) {
  object.field(f.key, record.*f.member);
}

template <typename Record, typename Member>
void write_field(json_text::Object&, const InputField<Record, Member>&, const Record&) {}

// JSON text of a record, every key in order (json_text.hpp writes the values).
template <RecordType Record>
void append(std::string& out, const Record& record) {
  json_text::Object object(out);
  std::apply([&](const auto&... f) { (write_field(object, f, record), ...); },
             Fields<Record>::list);
}

// A record from a JSON object: keys it does not define are ignored, and keys that are
// missing leave the zero value.
template <RecordType Record>
void decode(const Json& j, Record& record) {
  record = Record{};
  if (!expect_object(j)) return;
  std::apply([&](const auto&... f) { (decode_field(j, f.key, record.*f.member), ...); },
             Fields<Record>::list);
}

}  // namespace tallyforge
