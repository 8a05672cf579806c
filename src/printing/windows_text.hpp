#pragma once

// Windows speaks UTF-16 and gives its reasons as numbers; the program speaks UTF-8 and
// shows reasons as sentences.

#include <windows.h>

#include <string>
#include <string_view>

namespace tallyforge::printing {

inline std::wstring to_wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = static_cast<int>(utf8.size());
  std::wstring out(
      static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), static_cast<int>(out.size()));
  return out;
}

inline std::string to_utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int length = static_cast<int>(utf16.size());
  std::string out(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length,
                                                               nullptr, 0, nullptr, nullptr)),
                  '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, out.data(), static_cast<int>(out.size()),
                      nullptr, nullptr);
  return out;
}

// The system's sentence for an error code, in the system's language, without the full
// stop and line break it ends with.
inline std::string system_message(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) return "Windows error " + std::to_string(code);
  std::wstring_view sentence(text, length);
  while (!sentence.empty() && (sentence.back() == L'\n' || sentence.back() == L'\r' ||
                               sentence.back() == L' ' || sentence.back() == L'.')) {
    sentence.remove_suffix(1);
  }
  std::string out = to_utf8(sentence);
  LocalFree(text);
  return out;
}

}  // namespace tallyforge::printing
