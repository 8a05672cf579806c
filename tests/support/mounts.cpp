/*
 * Mounts file systems over a folder in a mount namespace of the process's own; a Mount undoes its
 * mount when destroyed, and null means a step was refused.
 */
#include "support/mounts.hpp"

#include <sched.h>
#include <sys/mount.h>

#include <string>

namespace tallyforge::testing {
namespace {

// Once per process, while it has one thread: the system refuses a new mount namespace to
// a process with more.
bool own_mount_namespace() {
  // Making the whole tree private keeps later mounts from spreading back to the namespace it was
  // copied from.
  static const bool owned = ::unshare(CLONE_NEWNS) == 0 &&
                            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return owned;
}

}  // namespace

std::unique_ptr<Mount> Mount::read_only(const std::filesystem::path& folder) {
  if (!own_mount_namespace() ||
      ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return nullptr;
  }
  // Owned before the remount, so that a refusal there also undoes the bind.
  std::unique_ptr<Mount> mount(new Mount(folder));
  // A bind mount ignores MS_RDONLY when first made, hence this second call.
  if (::mount("none", folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    return nullptr;
  }
  return mount;
}

std::unique_ptr<Mount> Mount::small_disk(const std::filesystem::path& folder, std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes);
  if (!own_mount_namespace() ||
      ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    return nullptr;
  }
  return std::unique_ptr<Mount>(new Mount(folder));
}

Mount::~Mount() { ::umount2(folder_.c_str(), MNT_DETACH); }

}  // namespace tallyforge::testing
