/*
 * Plain data that the client calls return, each record paired with a Fields list from which
 * record_fields.hpp derives both the writing and the reading of its JSON.
 */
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
  std::int64_t id = 0;
  std::string name;
  double balance = 0;
};

// A sale, a payment or a return, as type says. A return carries the id of the sale it took back,
// so id alone does not identify an entry.
struct ClientHistoryItem {
  std::int64_t id = 0;
  std::string date;
  std::string type;
  double amount = 0;
  // Empty for a payment, and written as null.
  std::optional<std::vector<SaleItem>> items;
};

struct ClientHistoryResponse {
  // Left empty for a client without entries, so null is written, not [].
  std::optional<std::vector<ClientHistoryItem>> history;
  double balance = 0;
};

template <>
struct Fields<Client> {
  static constexpr auto list = std::make_tuple(
      Field{"id", &Client::id}, Field{"name", &Client::name}, Field{"balance", &Client::balance});
};

template <>
struct Fields<ClientHistoryItem> {
  static constexpr auto list = std::make_tuple(
      Field{"id", &ClientHistoryItem::id}, Field{"date", &ClientHistoryItem::date},
      Field{"type", &ClientHistoryItem::type}, Field{"amount", &ClientHistoryItem::amount},
      Field{"items", &ClientHistoryItem::items});
};

template <>
struct Fields<ClientHistoryResponse> {
  static constexpr auto list = std::make_tuple(Field{"history", &ClientHistoryResponse::history},
                                               Field{"balance", &ClientHistoryResponse::balance});
};

}  // namespace tallyforge
