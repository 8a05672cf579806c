#pragma once

// The installed WebView2 runtime (the Evergreen one that Windows keeps up to date), found
// and started without Microsoft's loader DLL, so that the executable stands alone.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/webview2/webview2_interfaces.hpp"

namespace tallyforge::webview2 {

struct Runtime {
  std::wstring version;                      // as "120.0.2210.91"
  std::filesystem::path browser_client_dll;  // the runtime's EmbeddedBrowserWebView.dll
};

// The newest installation, machine-wide or for this user; none if neither is there.
std::optional<Runtime> find_runtime();

// Whether a runtime of this version has every call that the shell makes.
bool is_supported(std::wstring_view version);

// Says that the runtime is missing (found is empty) or too old, and opens its download
// page if the user agrees. Returns the same news as an error text.
std::string refuse_runtime(const std::optional<Runtime>& found, std::wstring_view title);

// Starts a browser environment keeping its data in user_data; handler receives it later,
// through this thread's message loop.
HRESULT create_environment(const Runtime& runtime, const std::filesystem::path& user_data,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace tallyforge::webview2
