#include <windows.h>

#include <climits>
#include <stdexcept>

#include "platform/wide_text.hpp"

namespace tallyforge::platform {
namespace {

int win32_length(std::size_t size) {
  if (size > INT_MAX) throw std::length_error("a text too long for Windows to convert");
  return static_cast<int>(size);
}

// Windows counts the converted text as an int too: 0 for a text that is not empty means
// that it would not fit, since nothing else fails without the flags for invalid input.
std::size_t converted_length(int length) {
  if (length <= 0) throw std::length_error("a text too long for Windows to convert");
  return static_cast<std::size_t>(length);
}

}  // namespace

// Without MB_ERR_INVALID_CHARS, MultiByteToWideChar writes U+FFFD for what is not UTF-8,
// and WideCharToMultiByte to CP_UTF8 does the same for a lone surrogate.
std::wstring to_wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = win32_length(utf8.size());
  std::wstring out(
      converted_length(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), static_cast<int>(out.size()));
  return out;
}

std::string to_utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int length = win32_length(utf16.size());
  std::string out(converted_length(WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0,
                                                       nullptr, nullptr)),
                  '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, out.data(), static_cast<int>(out.size()),
                      nullptr, nullptr);
  return out;
}

}  // namespace tallyforge::platform
