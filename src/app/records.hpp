#pragma once

// The records that cross the bridge. Lists that an operation may leave unstarted are
// optional: no list is written as null, an empty one as [].

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/json_codec.hpp"
#include "app/json_text.hpp"

namespace tallyforge {

struct Product {
  std::int64_t ID = 0;
  std::string Name;
  double CostPrice = 0;
  double SellPrice = 0;
  std::optional<std::vector<std::string>> Barcodes;
  bool TrackStock = false;
  double StockQty = 0;
  bool InQuickSell = false;
  bool IsWeighable = false;
  std::int64_t SortOrder = 0;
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

// JSON text of each record, every key in order (json_text.hpp writes the values).
void append(std::string& out, const Product& p);
void append(std::string& out, const SaleItem& s);
void append(std::string& out, const Sale& s);
void append(std::string& out, const Client& c);
void append(std::string& out, const ClientHistoryItem& h);
void append(std::string& out, const ClientHistoryResponse& r);
void append(std::string& out, const StatsSummary& s);

void decode(const Json& j, Product& p);
void decode(const Json& j, SaleItem& s);

}  // namespace tallyforge
