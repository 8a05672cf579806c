#include "platform/instance_lock.hpp"

#include <gtest/gtest.h>

#include <system_error>

#include "support/temp_dir.hpp"

namespace tallyforge {
namespace {

using platform::InstanceLock;

// Locks taken through separate opens exclude each other even within one process, so
// the owner's second attempt stands for another instance.
TEST(InstanceLock, OneOwnerAtATimeUntilTheLockIsReleased) {
  testing::TempDir dir;
  std::optional<InstanceLock> first = InstanceLock::try_acquire(dir.path());
  ASSERT_TRUE(first);
  EXPECT_FALSE(InstanceLock::try_acquire(dir.path()));

  InstanceLock moved = std::move(*first);
  first.reset();
  EXPECT_FALSE(InstanceLock::try_acquire(dir.path())) << "a moved lock is still held";

  { InstanceLock gone = std::move(moved); }
  EXPECT_TRUE(InstanceLock::try_acquire(dir.path()));
}

TEST(InstanceLock, AFolderThatCannotHoldTheLockFileIsAnError) {
  testing::TempDir dir;
  EXPECT_THROW(InstanceLock::try_acquire(dir / "missing"), std::system_error);
}

}  // namespace
}  // namespace tallyforge
