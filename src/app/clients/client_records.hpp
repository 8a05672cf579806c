#pragma once

// Clients, their balances and their history as they cross the bridge.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/json/record_fields.hpp"
#include "app/sales/sale_records.hpp"

namespace tallyforge {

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

template <>
struct Fields<Client> {
  static constexpr auto list = std::make_tuple(
      Field{"id", &Client::ID}, Field{"name", &Client::Name}, Field{"balance", &Client::Balance});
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

}  // namespace tallyforge
