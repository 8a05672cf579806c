// Folders that stop taking files under a running program: the store's folder turned
// read-only, and a second backup folder on a disk that fills up. Each failure says which
// folder and why, and the store goes on working once the folder takes files again.

#include <gtest/gtest.h>

#include "backup/backups.hpp"
#include "support/mounts.hpp"
#include "support/test_store.hpp"

namespace tallyforge {
namespace {

namespace fs = std::filesystem;

void add_client(Store& store, const char* name) {
  store.write(
      [&](Connection& c) { c.prepare("INSERT INTO clients (name) VALUES (?)").bind(name).run(); });
}

std::string client_names(Store& store) {
  auto c = store.connect();
  auto s = c->prepare("SELECT group_concat(name) FROM clients");
  return s.step() ? s.text(0) : "";
}

TEST(UnwritableFolders, AWriteInAStoreFolderTurnedReadOnlySaysItsJournalCannotBeMadeThere) {
  testing::TestStore t;
  add_client(*t.store, "before");
  {
    const auto read_only = testing::Mount::read_only(t.dir.path());
    if (!read_only) GTEST_SKIP() << "this process may not mount a folder read-only";
    try {
      add_client(*t.store, "meanwhile");
      ADD_FAILURE() << "written in a read-only folder";
    } catch (const StoreError& e) {
      EXPECT_EQ(std::string(e.what()), "the store's journal cannot be created in " +
                                           t.dir.path().string() +
                                           ", which is read-only: unable to open database file");
    }
  }
  add_client(*t.store, "after");
  EXPECT_EQ(client_names(*t.store), "before,after");
}

TEST(UnwritableFolders, ASecondBackupFolderOnAFullDiskIsSkippedAsFull) {
  testing::TestStore t;
  add_client(*t.store, "Karim");
  const fs::path stick = t.dir / "stick";
  fs::create_directories(stick);
  // Room for a part of the snapshot only: the copy fills the disk on its way.
  const auto full = testing::Mount::small_disk(stick, 16 * 1024);
  if (!full) GTEST_SKIP() << "this process may not mount a small disk";
  const backup::BackupPlan plan{t.dir / "Database.db", testing::kTestPassphrase, t.dir / "backups",
                                stick};
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(backup::back_up(*t.store, plan, [] { return true; }));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Backup skipped: " + stick.string() + ": the disk is full\n"),
            std::string::npos)
      << log;
  EXPECT_TRUE(fs::is_empty(stick)) << "a part of the copy was left behind";
  EXPECT_EQ(std::distance(fs::directory_iterator(plan.main_folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tallyforge
