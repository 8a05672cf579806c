// Products brought in from a shop's file: the rows planned, then the plan written in one
// transaction, or, on a dry run, only told.

#include "app/app.hpp"
#include "app/catalogue/import_plan.hpp"
#include "app/operation_error.hpp"
#include "store/transaction.hpp"

namespace tallyforge {
namespace {

// The page cuts a longer file itself, and asks for one of the three choices below: a call
// past either does not fit the operation.
constexpr std::size_t kMostRows = 100000;

Existing existing_policy(const std::string& text) {
  if (text == "update") return Existing::Update;
  if (text == "add_stock") return Existing::AddStock;
  if (text == "skip") return Existing::Skip;
  throw OperationError("bad_call", "existing must be \"update\", \"add_stock\" or \"skip\"");
}

// The answer to the import: what the plan does, and the products `written`, none on a
// dry run.
ImportResult result_of(ImportPlan plan, std::vector<std::int64_t> written) {
  ImportResult result;
  for (const PlannedChange& change : plan.changes) {
    ++(std::holds_alternative<NewProduct>(change) ? result.created : result.updated);
  }
  result.unchanged = plan.unchanged;
  result.refused = std::move(plan.refused);
  result.notes = std::move(plan.notes);
  result.removed = std::move(plan.removed);
  result.written = std::move(written);
  return result;
}

}  // namespace

ImportResult App::ImportProducts(const std::vector<ImportRow>& rows, const ImportOptions& options) {
  if (rows.size() > kMostRows) {
    const std::string most = std::to_string(kMostRows);
    throw OperationError("bad_call", "a file of more than " + most + " rows cannot be imported",
                         {{"most", most}});
  }
  const ImportChoices choices{.existing = existing_policy(options.existing),
                              .remove_builtin = options.remove_builtin};
  if (options.dry_run) {
    // One snapshot: the rows are all planned against the same store.
    auto c = db_->connect();
    Transaction snapshot(*c, Transaction::Kind::Deferred);
    ImportPlan plan = plan_import(*c, rows, choices);
    snapshot.commit();
    return result_of(std::move(plan), {});
  }
  return db_->write([&](Connection& c) {
    ImportPlan plan = plan_import(c, rows, choices);
    std::vector<std::int64_t> written = write_plan(c, plan);
    return result_of(std::move(plan), std::move(written));
  });
}

}  // namespace tallyforge
