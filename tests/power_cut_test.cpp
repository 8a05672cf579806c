// The store under faults of the disk: an I/O error in the middle of a sale, and the
// power going at any write or sync of a stream of sales. Afterwards the store opens,
// passes its integrity check, holds every sale whose call returned, and holds each
// sale whole (its lines and its stock change) or not at all.

#include <gtest/gtest.h>

#include <random>

#include "app/app.hpp"
#include "startup/startup.hpp"
#include "support/numbered_sales.hpp"
#include "support/power_cut_vfs.hpp"

namespace tallyforge {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<App> open_shop(const fs::path& file) {
  Settings settings;
  settings.passphrase = testing::kTestPassphrase;
  return std::make_unique<App>(open_store(file, settings, file.parent_path() / "config"));
}

enum class Fault { IoError, PowerCut };

// Rounds of: a fresh shop, the fault armed at a random write or sync, numbered sales
// until the power is gone or `sales` were tried, then the check of what is left.
void sell_through_faults(Fault fault, int rounds, long last_operation, int sales) {
  std::mt19937 random(fault == Fault::IoError ? 11 : 12);
  testing::PowerCutVfs vfs;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    testing::TempDir dir;
    std::set<int> returned;
    std::set<int> attempted;
    {
      auto app = open_shop(dir / "Database.db");
      const auto milk = testing::add_milk(*app);
      const long at = std::uniform_int_distribution<long>(1, last_operation)(random);
      fault == Fault::IoError ? vfs.fail_at(at) : vfs.cut_at(at);
      for (int n = 1; n <= sales && !vfs.power_is_off(); ++n) {
        attempted.insert(n);
        try {
          testing::sell_numbered(*app, milk, n);
          returned.insert(n);
        } catch (const std::exception&) {
        }
      }
    }
    vfs.restore_power();
    testing::expect_whole_sales(dir / "Database.db", returned, attempted);
  }
}

// An I/O error at any write or sync of a sale fails that sale and leaves nothing of it;
// the sales around it carry on.
TEST(DiskFaults, AnIoErrorFailsItsSaleWholeAndTheOthersCarryOn) {
  sell_through_faults(Fault::IoError, 16, 60, 12);
}

// The power goes at a random write or sync during a stream of sales.
TEST(DiskFaults, EverySaleWhoseCallReturnedOutlivesAPowerCut) {
  sell_through_faults(Fault::PowerCut, 32, 100, 30);
}

}  // namespace
}  // namespace tallyforge
