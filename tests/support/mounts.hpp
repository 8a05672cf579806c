#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <utility>

namespace tallyforge::testing {

// A file system mounted over a folder for as long as it lives. Mounting needs root; the
// mounts are made in a mount namespace of this process's own, so that none outlives it.
// Where either is refused, nothing is mounted and the test skips.
class Mount {
 public:
  // The folder again, read-only: no file can be made in it, while files already open
  // keep being written, as when the folder's permissions change under a running program.
  static std::unique_ptr<Mount> read_only(const std::filesystem::path& folder);
  // A file system of `bytes` in memory, as a stick that fills up.
  static std::unique_ptr<Mount> small_disk(const std::filesystem::path& folder, std::size_t bytes);

  ~Mount();
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

 private:
  explicit Mount(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path folder_;
};

}  // namespace tallyforge::testing
