#pragma once

#include "store/connection.hpp"

namespace tallyforge {

// Creates the nine tables that are missing, in one batch. Throws StoreError; this is
// the first use of the file, so a wrong passphrase or a foreign file fails here.
void create_tables(Connection& connection);

// Brings a store made by an earlier version up to the current tables: the columns added
// since, the per-month and per-day sums of each product's sold lines (product_months,
// product_days) and the per-hour sums of the sales (sale_hours), with the triggers that
// keep them. Writes nothing to a store already current.
void migrate(Connection& connection);

// Fails with SQLite's own error when the store cannot be written: a read-only file opens
// read-only without a word, and a writable file in a read-only folder fails only at its
// first write, when no journal can be made beside it. Writes nothing.
void check_writable(Connection& connection);

// Creates the indexes that the operations' lookups need (lines of a sale, a client's
// sales and payments, the events of a period, a product's barcodes). They change no
// result and any SQLite build reads the file with them. Throws StoreError.
void create_indexes(Connection& connection);

}  // namespace tallyforge
