#pragma once

// Taking products out of the store, shared by the inventory's deletes and the import that
// takes out the built-in products.

#include <cstdint>
#include <vector>

#include "store/connection.hpp"

namespace tallyforge {

// Deletes the products with their codes and quick-sell tiles, on the caller's transaction.
// Sale lines, returns and damages stay: they are the shop's history. An id of no product
// is passed over.
void remove_products(Connection& c, const std::vector<std::int64_t>& ids);

}  // namespace tallyforge
