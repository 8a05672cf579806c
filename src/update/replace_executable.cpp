#include "update/replace_executable.hpp"

#include "platform/files.hpp"

namespace tallyforge {
namespace {

// ".<name><suffix>" beside the file, built on the path itself, so that a name in any
// script passes unchanged.
std::filesystem::path dotted_twin(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path name(".");
  name += file.filename();
  name += suffix;
  return file.parent_path() / name;
}

}  // namespace

bool replace_executable(const std::filesystem::path& target, std::string_view bytes) {
  const auto fresh = dotted_twin(target, ".new");
  const auto old = dotted_twin(target, ".old");

  if (!platform::write_executable(fresh, bytes)) {
    platform::remove_file(fresh);
    return false;
  }
  platform::remove_file(old);
  if (!platform::rename_file(target, old)) {
    platform::remove_file(fresh);
    return false;
  }
  if (!platform::rename_file(fresh, target)) {
    platform::rename_file(old, target);
    platform::remove_file(fresh);
    return false;
  }
  if (!platform::remove_file(old)) platform::hide_file(old);
  return true;
}

}  // namespace tallyforge
