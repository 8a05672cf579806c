/*
 * Makes a folder with a random name under the system's temporary path and deletes it, contents
 * included, on destruction.
 */
#include "support/temp_dir.hpp"

#include <random>
#include <stdexcept>

namespace tallyforge::testing {

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = base / ("tallyforge-test-" + std::to_string(random()));
    std::error_code error;
    // create_directory is false for a folder that exists: another run's name.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
    // A real error would meet other names too; only a taken name is retried.
    if (error) break;
  }
  throw std::runtime_error("cannot make a temporary folder under " + base.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A folder left without owner write permission could not be emptied.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tallyforge::testing
