#pragma once

#include <cstdint>
#include <memory>

#include "startup/startup.hpp"
#include "support/temp_dir.hpp"

namespace tallyforge::bench {

inline constexpr const char* kShopPassphrase = "benchmark passphrase";

// A store of a busy shop in a temporary folder, with its App.
struct ShopStore {
  testing::TempDir dir;
  std::unique_ptr<App> app;
  std::int64_t busiest_client = 0;
};

inline constexpr int kMonthSeconds = 2500000;
inline constexpr int kYearSeconds = 365 * 24 * 3600;

// How the sales are dated: at random seconds, or one after the other as a till writes them
// (ids and dates rising together).
enum class SaleDates { Random, AsWritten };

// `sales` sales of 4 lines over the last `span` seconds (a month unless told), a third of
// them on credit to 300 clients (client 1 buys most), payments, 10,000 products, 1,000
// damages and 1,000 returns.
std::unique_ptr<ShopStore> make_shop(int sales, bool with_indexes, int span = kMonthSeconds,
                                     SaleDates dates = SaleDates::Random);

// Stops keeping the sums beside the rows (the top products' and the hours' sums): a store
// as a sale would find it without them, the floor of what keeping them costs.
void drop_kept_sums(App& app);

}  // namespace tallyforge::bench
