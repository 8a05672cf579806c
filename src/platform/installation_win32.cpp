/*
 * Updates the version in the current user's uninstall entry, but only if that entry's
 * InstallLocation is the folder of the running executable. A missing entry, an unreadable location
 * or another folder ends the work without a write.
 */
#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "platform/files.hpp"
#include "platform/installation.hpp"
#include "platform/wide_text.hpp"

namespace tallyforge::platform {
namespace {

// The installer's entry (packaging/windows/tallyforge.nsi, UNINSTALL_KEY).
constexpr const wchar_t* kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\tallyforge";

struct CloseKey {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, CloseKey>;

// Asks for the size first, then reads. The size is in bytes and counts the terminator, so "1.5.0"
// needs 12, and the text is cut at its first null afterwards.
std::optional<std::wstring> text_value(HKEY key, const wchar_t* name) {
  DWORD bytes = 0;
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring text(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

}  // namespace

void record_installed_version(std::string_view version) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                    &opened) != ERROR_SUCCESS) {
    return;
  }
  const Key key(opened);
  const auto location = text_value(key.get(), L"InstallLocation");
  std::error_code error;
  // With the error argument, a folder that no longer exists compares as false instead of throwing.
  if (!location ||
      !std::filesystem::equivalent(*location, running_executable().parent_path(), error)) {
    return;
  }
  const std::wstring wanted = to_wide(version);
  if (text_value(key.get(), L"DisplayVersion") == wanted) return;
  // REG_SZ data is stored with its terminator, hence the extra character.
  RegSetValueExW(key.get(), L"DisplayVersion", 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(wanted.c_str()),
                 static_cast<DWORD>((wanted.size() + 1) * sizeof(wchar_t)));
}

}  // namespace tallyforge::platform
