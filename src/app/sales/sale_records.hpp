#pragma once

// A sale and its lines as they cross the bridge; the statistics list damages and returns
// as rows of the same shape.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/json/record_fields.hpp"

namespace tallyforge {

struct SaleItem {
  std::int64_t ProductID = 0;
  std::string Name;
  double Quantity = 0;
  double CostPrice = 0;
  double SellPrice = 0;
  // In results only, as the shop's account values the line (store/account.hpp): what it
  // is worth as its row shows it (a sold line's amount; a return's, less; a damage's loss
  // at cost, less) and what it adds to the profit. A sale's lines sent to be recorded
  // carry neither: the sale values them itself.
  double Amount = 0;
  double Profit = 0;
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

template <>
struct Fields<SaleItem> {
  static constexpr auto list = std::make_tuple(
      Field{"product_id", &SaleItem::ProductID}, Field{"name", &SaleItem::Name},
      Field{"quantity", &SaleItem::Quantity}, Field{"cost_price", &SaleItem::CostPrice},
      Field{"sell_price", &SaleItem::SellPrice}, OutputField{"amount", &SaleItem::Amount},
      OutputField{"profit", &SaleItem::Profit});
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

}  // namespace tallyforge
