#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tallyforge::platform {

// One running process owns a store folder: the program, the development server or a
// restore. The lock is taken on the file kFileName in the folder and held while the
// object lives, or until the process ends however it ends: the system drops the lock
// of a process that dies, so a crash never leaves the store locked. Processes started
// by the owner (the web view's helpers) do not inherit it.
class InstanceLock {
 public:
  static constexpr const char* kFileName = "instance.lock";

  // Takes the folder's lock without waiting; nothing when another process holds it.
  // Throws std::system_error when the lock file can be neither created nor opened (a
  // folder that is missing or cannot be read), so that nobody owns the folder.
  static std::optional<InstanceLock> try_acquire(const std::filesystem::path& store_folder);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // Releases the lock.
  ~InstanceLock();

 private:
  explicit InstanceLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = -1;
};

}  // namespace tallyforge::platform
