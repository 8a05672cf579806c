// Clients and their debts. A balance is never stored: it is the client's credit sales
// minus the client's payments, summed by the store at every read.

#include <string_view>

#include "app/app.hpp"
#include "app/input_bounds.hpp"
#include "app/local_date.hpp"
#include "app/operation_error.hpp"
#include "app/sales/sale_lines.hpp"
#include "app/sales/undone_sales.hpp"
#include "store/transaction.hpp"

namespace tallyforge {
namespace {

// The balance of the client row c: its sales (each total kept as the sum of its lines'
// worth), less what undoing some took back, as the account says, less its payments.
constexpr std::string_view kBalance =
    "COALESCE((SELECT SUM(total_price) FROM sales WHERE client_id = c.id), 0) + "
    "(SELECT TOTAL(revenue) FROM undone_lines WHERE client_id = c.id) - "
    "COALESCE((SELECT SUM(amount) FROM payments WHERE client_id = c.id), 0)";

void require_name(const std::string& name) {
  if (name.empty()) throw OperationError("name_required", "name is required");
  require_at_most(name, kMostNameChars, "name_too_long", "a name");
}

}  // namespace

std::vector<Client> App::GetClients() {
  auto c = db_->connect();
  auto s = c->prepare("SELECT c.id, c.name, " + std::string(kBalance) +
                      " AS balance FROM clients c ORDER BY c.name, c.id");
  std::vector<Client> clients;
  while (s.step()) clients.push_back(Client{s.int64(0), s.text(1), s.real(2)});
  return clients;
}

Client App::SaveClient(const std::string& name) {
  require_name(name);
  return db_->write([&](Connection& c) {
    c.prepare("INSERT INTO clients (name) VALUES (?)").bind(name).run();
    return Client{c.last_insert_id(), name, 0};
  });
}

void App::UpdateClientName(std::int64_t id, const std::string& name) {
  require_name(name);
  db_->write([&](Connection& c) {
    c.prepare("UPDATE clients SET name = ? WHERE id = ?").bind(name, id).run();
  });
}

void App::AddPayment(std::int64_t client_id, double amount) {
  // Written so that NaN is refused too.
  if (!(amount > 0)) throw OperationError("amount_not_positive", "amount must be greater than 0");
  db_->write([&](Connection& c) {
    c.prepare("INSERT INTO payments (client_id, amount) VALUES (?, ?)")
        .bind(client_id, amount)
        .run();
  });
}

// One snapshot for the rows and the balance, so that they agree. A read that fails fails
// the call with the store's own text: a damaged store must not show a debt as 0.
ClientHistoryResponse App::GetClientHistory(std::int64_t client_id) {
  ClientHistoryResponse response;
  std::vector<ClientHistoryItem> history;
  LocalDates local_date;
  auto c = db_->connect();
  Transaction snapshot(*c, Transaction::Kind::Deferred);
  auto sales = c->prepare(
      "SELECT id, sale_date, total_price FROM sales WHERE client_id = ? "
      "ORDER BY id");
  sales.bind(client_id);
  while (sales.step()) {
    history.push_back(ClientHistoryItem{sales.int64(0), local_date(sales.text(1)), "sale",
                                        sales.real(2), std::nullopt});
  }

  if (!history.empty()) {
    auto lines = c->prepare(sale_lines_select() +
                            "WHERE si.sale_id IN (SELECT id FROM sales WHERE client_id = ?) "
                            "ORDER BY si.sale_id, si.id");
    lines.bind(client_id);
    attach_sale_lines(lines, history);
  }

  auto payments = c->prepare(
      "SELECT id, payment_date, amount FROM payments WHERE client_id = ? "
      "ORDER BY id");
  payments.bind(client_id);
  while (payments.step()) {
    history.push_back(ClientHistoryItem{payments.int64(0), local_date(payments.text(1)), "payment",
                                        payments.real(2), std::nullopt});
  }

  // A sale undone after it was put on the debt shows as the return that lowered it.
  auto undone_rows = c->prepare(undone_sales_query("m.client_id = ?"));
  undone_rows.bind(client_id);
  for (UndoneSale& undone : group_undone_sales(undone_rows, local_date)) {
    history.push_back(ClientHistoryItem{undone.sale_id, std::move(undone.date), "return",
                                        undone.value, std::move(undone.items)});
  }

  // A client that does not exist has no row, and keeps the balance 0.
  auto balance = c->prepare("SELECT " + std::string(kBalance) + " FROM clients c WHERE c.id = ?");
  balance.bind(client_id);
  if (balance.step()) response.balance = balance.real(0);
  snapshot.commit();

  // Entries of one second keep a fixed order: an undo above the sale it took back, and a
  // sale above a payment (a sale and a payment may share an id).
  const auto rank = [](const ClientHistoryItem& item) {
    return item.type == "return" ? 2 : item.type == "sale" ? 1 : 0;
  };
  sort_newest_first(history, [&](const ClientHistoryItem& a, const ClientHistoryItem& b) {
    return rank(a) > rank(b);
  });
  if (!history.empty()) response.history = std::move(history);
  return response;
}

}  // namespace tallyforge
