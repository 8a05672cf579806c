/*
 * Finds an embedded file by its URL path and pairs its bytes with a MIME type chosen by extension.
 * Names are compared whole and by case.
 */
#include "shell/page_files.hpp"

#include <array>
#include <span>
#include <utility>

#include "embedded/embedded_file.hpp"

namespace tallyforge {
namespace embedded {
std::span<const EmbeddedFile> page_files();
}

namespace {

std::string_view mime_type_of(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".json", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  for (const auto& [extension, type] : kTypes) {
    if (path.ends_with(extension)) return type;
  }
  // An unknown extension is served as plain bytes.
  return "application/octet-stream";
}

}  // namespace

std::optional<PageFile> find_page_file(std::string_view url_path) {
  // "/assets/x.js?v=2" becomes "/assets/x.js"; with neither mark, npos keeps the whole path.
  url_path = url_path.substr(0, url_path.find_first_of("?#"));
  if (url_path == "/") url_path = "/index.html";
  // Also turns away an empty path, which has no first character to remove.
  if (!url_path.starts_with('/')) return std::nullopt;
  url_path.remove_prefix(1);
  for (const auto& file : embedded::page_files()) {
    if (file.path == url_path) return PageFile{file.bytes, mime_type_of(file.path)};
  }
  return std::nullopt;
}

}  // namespace tallyforge
