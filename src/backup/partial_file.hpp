#pragma once

#include <filesystem>
#include <system_error>
#include <utility>

namespace tallyforge::backup {

// A file being written under a temporary name: whatever stood under that name is
// removed first, and the file is removed again unless it was published.
class PartialFile {
 public:
  explicit PartialFile(std::filesystem::path file) : file_(std::move(file)) { remove(); }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  ~PartialFile() {
    if (!published_) remove();
  }

  [[nodiscard]] const std::filesystem::path& path() const { return file_; }
  void published() { published_ = true; }

 private:
  void remove() {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
  }

  std::filesystem::path file_;
  bool published_ = false;
};

}  // namespace tallyforge::backup
