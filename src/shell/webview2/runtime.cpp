#include "shell/webview2/runtime.hpp"

#include <shellapi.h>
#include <shlobj.h>

#include <array>

#include "platform/wide_text.hpp"
#include "shell/webview2/com_ptr.hpp"

namespace tallyforge::webview2 {
namespace {

using Version = std::array<unsigned, 4>;

// The installer (packaging/windows/tallyforge.nsi) reads the oldest version, the download
// page and the client ID in the keys below from this file when it is built, and checks
// for the runtime as find_runtime does: keep each on one line of its own.

// The oldest runtime that has everything the shell calls.
constexpr Version kOldestSupported{94, 0, 992, 31};
constexpr const wchar_t* kOldestSupportedText = L"94.0.992.31";
constexpr const wchar_t* kDownloadPage = L"https://go.microsoft.com/fwlink/p/?LinkId=2124703";

// The runtime's installer records its version ("pv") and folder ("location") under the
// runtime's client ID: machine-wide in the 32-bit view of the registry, per user in
// HKCU.
constexpr const wchar_t* kMachineKey =
    L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\"
    L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const wchar_t* kUserKey =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

#if defined(__aarch64__)
constexpr const wchar_t* kArchitecture = L"arm64";
#elif defined(__x86_64__)
constexpr const wchar_t* kArchitecture = L"x64";
#else
constexpr const wchar_t* kArchitecture = L"x86";
#endif

// The loader's way into the runtime: an export of the browser client DLL. Its second
// argument picks an installed runtime rather than one shipped beside the program.
using CreateEnvironmentExport = HRESULT(STDMETHODCALLTYPE*)(
    BOOL check_running_instance, int runtime_kind, PCWSTR user_data_folder,
    IUnknown* environment_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
constexpr int kInstalledRuntime = 0;

std::optional<Version> parse_version(std::wstring_view text) {
  Version version{};
  std::size_t part = 0;
  for (const wchar_t c : text) {
    if (c == L'.') {
      if (++part == version.size()) return std::nullopt;
    } else if (c >= L'0' && c <= L'9') {
      version[part] = version[part] * 10 + static_cast<unsigned>(c - L'0');
    } else {
      return std::nullopt;
    }
  }
  return version;
}

std::optional<std::wstring> registry_text(HKEY root, const wchar_t* key, const wchar_t* name) {
  DWORD size = 0;
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  if (const auto end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
  return text;
}

// Where the installer puts the runtime when the registry names no folder.
std::filesystem::path default_folder(const KNOWNFOLDERID& base) {
  CoTaskText folder;
  if (FAILED(SHGetKnownFolderPath(base, 0, nullptr, folder.put()))) return {};
  return std::filesystem::path(folder.view()) / L"Microsoft" / L"EdgeWebView" / L"Application";
}

std::optional<Runtime> installed_at(HKEY root, const wchar_t* key, const KNOWNFOLDERID& base) {
  const auto version = registry_text(root, key, L"pv");
  const auto parsed = version ? parse_version(*version) : std::nullopt;
  if (!parsed || *parsed == Version{}) return std::nullopt;  // "0.0.0.0": uninstalled
  const auto location = registry_text(root, key, L"location");
  const auto folder = location ? std::filesystem::path(*location) : default_folder(base);
  Runtime runtime{*version,
                  folder / *version / L"EBWebView" / kArchitecture / L"EmbeddedBrowserWebView.dll"};
  std::error_code error;
  if (!std::filesystem::is_regular_file(runtime.browser_client_dll, error)) return std::nullopt;
  return runtime;
}

}  // namespace

std::optional<Runtime> find_runtime() {
  auto machine = installed_at(HKEY_LOCAL_MACHINE, kMachineKey, FOLDERID_ProgramFilesX86);
  auto user = installed_at(HKEY_CURRENT_USER, kUserKey, FOLDERID_LocalAppData);
  if (!machine || !user) return machine ? machine : user;
  return parse_version(user->version) > parse_version(machine->version) ? user : machine;
}

bool is_supported(std::wstring_view version) {
  const auto parsed = parse_version(version);
  return parsed && *parsed >= kOldestSupported;
}

std::string refuse_runtime(const std::optional<Runtime>& found, std::wstring_view title) {
  const std::wstring need = std::wstring(L"This program needs the Microsoft Edge WebView2 ") +
                            L"Runtime, version " + kOldestSupportedText + L" or newer.\n\n";
  const std::wstring have = found ? L"This computer has version " + found->version + L"."
                                  : std::wstring(L"It is not installed on this computer.");
  const std::wstring text = need + have + L"\n\nOpen Microsoft's download page now?";
  const std::wstring caption(title);
  if (MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING) == IDYES) {
    ShellExecuteW(nullptr, L"open", kDownloadPage, nullptr, nullptr, SW_SHOWNORMAL);
  }
  return found ? "the WebView2 runtime " + platform::to_utf8(found->version) + " is older than " +
                     platform::to_utf8(kOldestSupportedText)
               : "the WebView2 runtime is not installed";
}

HRESULT create_environment(const Runtime& runtime, const std::filesystem::path& user_data,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // Loaded for the rest of the run: the environment lives in it. The altered search
  // path lets the DLL find its own dependencies in its folder.
  HMODULE client =
      LoadLibraryExW(runtime.browser_client_dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (client == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  const FARPROC entry = GetProcAddress(client, "CreateWebViewEnvironmentWithOptionsInternal");
  if (entry == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  const auto create =
      reinterpret_cast<CreateEnvironmentExport>(reinterpret_cast<void (*)()>(entry));
  return create(TRUE, kInstalledRuntime, user_data.c_str(), nullptr, handler);
}

}  // namespace tallyforge::webview2
