#pragma once

#include <optional>
#include <string_view>

namespace tallyforge {

// One of the page's embedded files, as served at the page's root.
struct PageFile {
  std::string_view bytes;
  std::string_view mime_type;
};

// The file served at a URL path: "/" is index.html, "/assets/x.js" is assets/x.js.
// Query strings and fragments are ignored; anything else is not found.
std::optional<PageFile> find_page_file(std::string_view url_path);

}  // namespace tallyforge
