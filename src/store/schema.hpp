#pragma once

#include "store/connection.hpp"

namespace tallyforge {

// Creates the nine tables that are missing, in one batch. Throws StoreError; this is
// the first use of the file, so a wrong passphrase or a foreign file fails here.
void create_tables(Connection& connection);

// Adds sales.client_id to stores created before it existed. Current stores refuse the
// statement (the column exists); that refusal is expected and ignored.
void migrate(Connection& connection);

}  // namespace tallyforge
