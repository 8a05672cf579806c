// The store under faults of the disk: an I/O error in the middle of a sale, and the
// power going at any write or sync of a stream of sales. Afterwards the store opens,
// passes its integrity check, holds every sale whose call returned, and holds each
// sale whole (its lines and its stock change) or not at all.

#include <gtest/gtest.h>

#include <random>

#include "app/app.hpp"
#include "app/new_app.hpp"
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

// An I/O error at any write or sync of a sale fails that sale and leaves nothing of it;
// the sales around it carry on.
TEST(DiskFaults, AnIoErrorFailsItsSaleWholeAndTheOthersCarryOn) {
  std::mt19937 random(11);
  testing::PowerCutVfs vfs;
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE(round);
    testing::TempDir dir;
    std::set<int> returned;
    std::set<int> attempted;
    {
      auto app = open_shop(dir / "Database.db");
      const auto milk = testing::add_milk(*app);
      vfs.fail_at(std::uniform_int_distribution<long>(1, 60)(random));
      for (int n = 1; n <= 12; ++n) {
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

// The power goes at a random write or sync during a stream of sales.
TEST(DiskFaults, EverySaleWhoseCallReturnedOutlivesAPowerCut) {
  std::mt19937 random(12);
  testing::PowerCutVfs vfs;
  for (int round = 0; round < 32; ++round) {
    SCOPED_TRACE(round);
    testing::TempDir dir;
    std::set<int> returned;
    std::set<int> attempted;
    {
      auto app = open_shop(dir / "Database.db");
      const auto milk = testing::add_milk(*app);
      vfs.cut_at(std::uniform_int_distribution<long>(1, 100)(random));
      for (int n = 1; n <= 30 && !vfs.power_is_off(); ++n) {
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

}  // namespace
}  // namespace tallyforge
