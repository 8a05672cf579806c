#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/records.hpp"
#include "app/window_control.hpp"
#include "store/store.hpp"

namespace tallyforge {

// The one backend object whose operations the page calls. It holds the window's
// context and the store handle, nothing else: what must happen together happens in
// one store transaction.
class App {
 public:
  explicit App(std::unique_ptr<Store> db) : db_(std::move(db)) {}

  // Start-up hook of the desktop shell: keeps the window context.
  void startup(WindowControl* ctx) { ctx_.store(ctx); }

  // Program and window (window_operations.cpp).
  std::string GetVersion();
  void ToggleFullscreen();
  bool IsFullscreen();

  // Catalogue (catalogue/catalogue.cpp).
  std::optional<std::vector<Product>> GetCatalog();
  // The products of the ids given, as the catalogue holds them, in id order; an id that
  // no product has is left out.
  std::vector<Product> GetProducts(const std::vector<std::int64_t>& ids);
  Product GetProductByBarcode(const std::string& barcode);
  Product SaveProduct(const Product& product);
  void DeleteProduct(std::int64_t id);
  // The products of the ids given, in one transaction: all of them or none.
  void DeleteProducts(const std::vector<std::int64_t>& ids);
  void UpdateQuickSellOrder(const std::vector<std::int64_t>& ids);
  // Products from a shop's file (catalogue/import_products.cpp): rows refused with their reason,
  // the others written in one transaction, or only counted on a dry run.
  ImportResult ImportProducts(const std::vector<ImportRow>& rows, const ImportOptions& options);

  // Sales, returns and damages (sales/sales.cpp).
  // A sale that comes with an id (made by the page, kept with its cart) is recorded once:
  // a second call with an id already stored answers as the first did and writes nothing,
  // so a retry after a lost reply cannot sell the cart twice. Returns the stored sale's
  // id (the first call's, for a repeat), which the receipt prints as the sale's number.
  std::int64_t ProcessSale(const std::vector<SaleItem>& lines, std::int64_t client_id,
                           const std::optional<std::string>& sale_id = std::nullopt);
  // Takes back a sale made in the last minutes, found by the id the page gave it: every
  // line becomes a return at the price it was sold for, stock goes back, and a debt sale
  // lowers the client's balance. The sale itself stays. Asked twice, it is undone once.
  void UndoSale(const std::string& sale_id, const std::string& reason);
  void ProcessReturn(std::int64_t product_id, double quantity, const std::string& reason);
  void RecordDamage(std::int64_t product_id, double quantity, const std::string& reason);
  void SellProduct(std::int64_t product_id, double quantity);

  // Reports on the account (reports/).
  StatsSummary GetStatistics(const std::string& period, const std::string& start_date,
                             const std::string& end_date);
  // The same totals without the rows, from sums in the store.
  StatsTotals GetStatisticsTotals(const std::string& period, const std::string& start_date,
                                  const std::string& end_date);
  // The same rows a page at a time: up to `limit` (1 to 500) after `after`, the `next` of
  // the page before ("" for the first page).
  StatsPage GetStatisticsPage(const std::string& period, const std::string& start_date,
                              const std::string& end_date, const std::string& after,
                              std::int64_t limit);
  // The period's takings per hour, day or month (records.hpp, SalesChart).
  SalesChart GetSalesChart(const std::string& period, const std::string& start_date,
                           const std::string& end_date);
  // The period's ten products that brought the most revenue, and the ten the most profit.
  TopProducts GetTopProducts(const std::string& period, const std::string& start_date,
                             const std::string& end_date);
  // The close of a day of the PC's local calendar ("YYYY-MM-DD"; empty for today).
  DayClose GetDayClose(const std::string& day);

  // Clients and their debts (clients/clients.cpp).
  std::vector<Client> GetClients();
  Client SaveClient(const std::string& name);
  void UpdateClientName(std::int64_t id, const std::string& name);
  void AddPayment(std::int64_t client_id, double amount);
  ClientHistoryResponse GetClientHistory(std::int64_t client_id);

  Store& store() { return *db_; }

 private:
  std::atomic<WindowControl*> ctx_{nullptr};
  std::unique_ptr<Store> db_;
};

}  // namespace tallyforge
