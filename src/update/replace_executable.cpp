#include "update/replace_executable.hpp"

#include "platform/files.hpp"

namespace tallyforge {

bool replace_executable(const std::filesystem::path& target, std::string_view bytes) {
  const auto folder = target.parent_path();
  const std::string name = target.filename().string();
  const auto fresh = folder / ("." + name + ".new");
  const auto old = folder / ("." + name + ".old");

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
