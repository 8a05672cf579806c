#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/store.hpp"

namespace tallyforge {

// Fills an empty catalogue from a CSV text (header, then one product per line) in one
// transaction. Does nothing when the store has a product. Never fails to its caller:
// every problem is logged and the catalogue then stays as it was.
void seed_database(Store& store, std::string_view catalogue_csv);

// The catalogue built into the program.
std::string_view builtin_catalogue();

// A product of a catalogue text as seeding writes it: its name and its codes.
struct SeedProduct {
  std::string name;
  std::vector<std::string> codes;
};

// The products of the built-in catalogue, read by the rules seeding follows.
std::vector<SeedProduct> builtin_products();

}  // namespace tallyforge
