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
  std::int64_t SaleID = 0;
  std::int64_t FirstReturnID = 0;
  std::string Date;
  std::string StoredDate;  // as the store holds it, in UTC
  std::vector<SaleItem> Items;
  std::string Reason;
  std::int64_t ClientID = 0;
  std::string ClientName;
  double Value = 0;   // what the lines were sold for
  double Margin = 0;  // the profit they had made, which undoing them takes back
};

// The statement that reads the account's undone lines meeting `condition` (on the
// undone_lines m), and the grouping of what it reads into one entry per sale.
std::string undone_sales_query(const std::string& condition);
std::vector<UndoneSale> group_undone_sales(Statement& rows, LocalDates& local_date);

}  // namespace tallyforge
