/*
 * Turns records into JSON objects and reads products and sale items back. Each append overload
 * adds one object to the end of `out` through a chain of field calls, and the keys given there are
 * the names the other side sees. The two decode overloads begin from a default record, so nothing
 * from an earlier use of the target survives.
 */
#include "app/records.hpp"

namespace tallyforge {

using json_text::Object;

void append(std::string& out, const Product& p) {
  // These keys must match those in the Product decode below, since a product is handed back under
  // the same names; a key changed on one side alone would no longer be found by the other.
  Object(out)
      .field("id", p.ID)
      .field("name", p.Name)
      .field("cost_price", p.CostPrice)
      .field("sell_price", p.SellPrice)
      .field("barcodes", p.Barcodes)
      .field("track_stock", p.TrackStock)
      .field("stock_qty", p.StockQty)
      .field("in_quick_sell", p.InQuickSell)
      .field("is_weighable", p.IsWeighable)
      .field("sort_order", p.SortOrder);
}

void append(std::string& out, const SaleItem& s) {
  // The item carries its own name and prices beside the product's id, so a reader of the sale
  // needs no product lookup.
  Object(out)
      .field("product_id", s.ProductID)
      .field("name", s.Name)
      .field("quantity", s.Quantity)
      .field("cost_price", s.CostPrice)
      .field("sell_price", s.SellPrice);
}

void append(std::string& out, const Sale& s) {
  Object(out)
      .field("id", s.ID)
      .field("date", s.Date)
      .field("items", s.Items)
      .field("total_price", s.TotalPrice)
      .field("total_profit", s.TotalProfit)
      .field("is_damage", s.IsDamage)
      .field("reason", s.Reason)
      .field("is_return", s.IsReturn)
      .field("client_id", s.ClientID)
      .field("client_name", s.ClientName);
}

void append(std::string& out, const Client& c) {
  Object(out).field("id", c.ID).field("name", c.Name).field("balance", c.Balance);
}

void append(std::string& out, const ClientHistoryItem& h) {
  Object(out)
      .field("id", h.ID)
      .field("date", h.Date)
      .field("type", h.Type)
      .field("amount", h.Amount)
      .field("items", h.Items);
}

void append(std::string& out, const ClientHistoryResponse& r) {
  // The balance stands beside the history as a value of its own; it is not summed from the items
  // here.
  Object(out).field("history", r.History).field("balance", r.Balance);
}

void append(std::string& out, const StatsSummary& s) {
  Object(out)
      .field("total_sales", s.TotalSales)
      .field("total_revenue", s.TotalRevenue)
      .field("total_profit", s.TotalProfit)
      .field("sales", s.Sales);
}

// sort_order is ignored on input: it is handed back as it came, so it is read anyway.
void decode(const Json& j, Product& p) {
  p = Product{};
  // For null the product stays at its defaults and no field is read; a list, text or number throws
  // from expect_object.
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
  // Resetting first matters when the target is reused: otherwise null would leave the previous
  // item in place.
  s = SaleItem{};
  if (!expect_object(j)) return;
  decode_field(j, "product_id", s.ProductID);
  decode_field(j, "name", s.Name);
  decode_field(j, "quantity", s.Quantity);
  decode_field(j, "cost_price", s.CostPrice);
  decode_field(j, "sell_price", s.SellPrice);
}

}  // namespace tallyforge
