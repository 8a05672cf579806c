#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/local_date.hpp"
#include "app/records.hpp"
#include "store/statement.hpp"

namespace tallyforge {

// A sale taken back whole: the returns that undid it, as one entry.
struct UndoneSale {
  std::int64_t sale_id = 0;
  std::int64_t first_return_id = 0;
  std::string date;
  std::string stored_date;  // as the store holds it, in UTC
  std::vector<SaleItem> items;
  std::string reason;
  std::int64_t client_id = 0;
  std::string client_name;
  double value = 0;   // what the lines were sold for
  double margin = 0;  // the profit they had made, which undoing them takes back
};

// The statement that reads the account's undone lines meeting `condition` (on the
// undone_lines m), and the grouping of what it reads into one entry per sale.
std::string undone_sales_query(const std::string& condition);
std::vector<UndoneSale> group_undone_sales(Statement& rows, LocalDates& local_date);

}  // namespace tallyforge
