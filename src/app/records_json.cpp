#include "app/records.hpp"

namespace tallyforge {

void to_json(Json& j, const Product& p) {
  j = Json{{"id", p.ID},
           {"name", p.Name},
           {"cost_price", p.CostPrice},
           {"sell_price", p.SellPrice},
           {"barcodes", encode_list(p.Barcodes)},
           {"track_stock", p.TrackStock},
           {"stock_qty", p.StockQty},
           {"in_quick_sell", p.InQuickSell},
           {"is_weighable", p.IsWeighable},
           {"sort_order", p.SortOrder}};
}

void to_json(Json& j, const SaleItem& s) {
  j = Json{{"product_id", s.ProductID},
           {"name", s.Name},
           {"quantity", s.Quantity},
           {"cost_price", s.CostPrice},
           {"sell_price", s.SellPrice}};
}

void to_json(Json& j, const Sale& s) {
  j = Json{{"id", s.ID},
           {"date", s.Date},
           {"items", encode_list(s.Items)},
           {"total_price", s.TotalPrice},
           {"total_profit", s.TotalProfit},
           {"is_damage", s.IsDamage},
           {"reason", s.Reason},
           {"is_return", s.IsReturn},
           {"client_id", s.ClientID},
           {"client_name", s.ClientName}};
}

void to_json(Json& j, const Client& c) {
  j = Json{{"id", c.ID}, {"name", c.Name}, {"balance", c.Balance}};
}

void to_json(Json& j, const ClientHistoryItem& h) {
  j = Json{{"id", h.ID},
           {"date", h.Date},
           {"type", h.Type},
           {"amount", h.Amount},
           {"items", encode_list(h.Items)}};
}

void to_json(Json& j, const ClientHistoryResponse& r) {
  j = Json{{"history", encode_list(r.History)}, {"balance", r.Balance}};
}

void to_json(Json& j, const StatsSummary& s) {
  j = Json{{"total_sales", s.TotalSales},
           {"total_revenue", s.TotalRevenue},
           {"total_profit", s.TotalProfit},
           {"sales", s.Sales}};
}

// sort_order is ignored on input: it is handed back as it came, so it is read anyway.
void decode(const Json& j, Product& p) {
  p = Product{};
  if (!expect_object(j)) return;
  decode_field(j, "id", p.ID);
  decode_field(j, "name", p.Name);
  decode_field(j, "cost_price", p.CostPrice);
  decode_field(j, "sell_price", p.SellPrice);
  decode_field(j, "barcodes", p.Barcodes);
  decode_field(j, "track_stock", p.TrackStock);
  decode_field(j, "stock_qty", p.StockQty);
  decode_field(j, "in_quick_sell", p.InQuickSell);
  decode_field(j, "is_weighable", p.IsWeighable);
  decode_field(j, "sort_order", p.SortOrder);
}

void decode(const Json& j, SaleItem& s) {
  s = SaleItem{};
  if (!expect_object(j)) return;
  decode_field(j, "product_id", s.ProductID);
  decode_field(j, "name", s.Name);
  decode_field(j, "quantity", s.Quantity);
  decode_field(j, "cost_price", s.CostPrice);
  decode_field(j, "sell_price", s.SellPrice);
}

}  // namespace tallyforge
