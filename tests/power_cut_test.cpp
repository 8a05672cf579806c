// The store under faults of the disk: an I/O error in the middle of a sale, and the
// power going at any write or sync of a stream of sales. Afterwards the store opens,
// passes its integrity check, holds every sale whose call returned, and holds each
// sale whole (its lines and its stock change) or not at all.

#include <gtest/gtest.h>

#include <random>

#include "app/app.hpp"
#include "backup/snapshot.hpp"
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

// A sale meets an I/O error while a snapshot is copied through the writer connection:
// the store closes that writer, and the copy lets go of it and is given up, leaving no
// file. The sales after it carry on through a new writer, and the next snapshot holds
// every sale that returned, each whole, and not the failed one.
TEST(DiskFaults, AnIoErrorOfTheWriterGivesUpTheSnapshotCopyingFromItAndTheNextOneIsWhole) {
  testing::PowerCutVfs vfs;
  testing::TempDir dir;
  auto app = open_shop(dir / "Database.db");
  const auto milk = testing::add_milk(*app);
  // Rows enough for the copy to take many more steps than there are sales.
  app->store().connect()->exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO clients (name) SELECT printf('client %d ', i) || hex(zeroblob(50)) FROM n");
  constexpr int kFailing = 3;
  std::set<int> returned;
  int n = 0;
  const auto sell = [&] {
    ++n;
    try {
      testing::sell_numbered(*app, milk, n);
      returned.insert(n);
    } catch (const std::exception&) {
    }
  };
  // Asked before each step of the copy.
  const backup::KeepGoing sell_between_steps = [&] {
    if (n + 1 == kFailing) vfs.fail_at(1);
    sell();
    return true;
  };
  const auto snapshot = dir / "snapshot.db";
  try {
    backup::write_snapshot(app->store(), testing::kTestPassphrase, snapshot, sell_between_steps);
    ADD_FAILURE() << "the snapshot went on after its writer was closed";
  } catch (const StoreError& e) {
    EXPECT_STREQ(e.what(), "the copy was given up: a write failed on the disk");
  }
  EXPECT_EQ(n, kFailing) << "the copy went on after the failed write";
  EXPECT_FALSE(fs::exists(fs::path(snapshot).concat(".partial")));
  sell();
  backup::write_snapshot(app->store(), testing::kTestPassphrase, snapshot, [] { return true; });
  EXPECT_EQ(returned, (std::set<int>{1, 2, 4}));
  testing::expect_whole_sales(snapshot, returned, returned);
  app.reset();
  testing::expect_whole_sales(dir / "Database.db", returned, returned);
}

}  // namespace
}  // namespace tallyforge
