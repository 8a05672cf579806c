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
  std::int64_t product_id = 0;
  std::string name;
  double quantity = 0;
  double cost_price = 0;
  double sell_price = 0;
  // In results only, as the shop's account values the line (store/account.hpp): what it
  // is worth as its row shows it (a sold line's amount; a return's, less; a damage's loss
  // at cost, less) and what it adds to the profit. A sale's lines sent to be recorded
  // carry neither: the sale values them itself.
  double amount = 0;
  double profit = 0;
};

struct Sale {
  std::int64_t id = 0;
  std::string date;
  std::optional<std::vector<SaleItem>> items;
  double total_price = 0;
  double total_profit = 0;
  bool is_damage = false;
  std::string reason;
  bool is_return = false;
  std::int64_t client_id = 0;
  std::string client_name;
};

template <>
struct Fields<SaleItem> {
  static constexpr auto list = std::make_tuple(
      Field{"product_id", &SaleItem::product_id}, Field{"name", &SaleItem::name},
      Field{"quantity", &SaleItem::quantity}, Field{"cost_price", &SaleItem::cost_price},
      Field{"sell_price", &SaleItem::sell_price}, OutputField{"amount", &SaleItem::amount},
      OutputField{"profit", &SaleItem::profit});
};

template <>
struct Fields<Sale> {
  static constexpr auto list = std::make_tuple(
      Field{"id", &Sale::id}, Field{"date", &Sale::date}, Field{"items", &Sale::items},
      Field{"total_price", &Sale::total_price}, Field{"total_profit", &Sale::total_profit},
      Field{"is_damage", &Sale::is_damage}, Field{"reason", &Sale::reason},
      Field{"is_return", &Sale::is_return}, Field{"client_id", &Sale::client_id},
      Field{"client_name", &Sale::client_name});
};

}  // namespace tallyforge
