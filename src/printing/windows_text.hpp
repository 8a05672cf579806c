#pragma once

// Windows gives its reasons as numbers; the program shows reasons as sentences.

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/wide_text.hpp"

namespace tallyforge::printing {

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
  std::string out = platform::to_utf8(sentence);
  LocalFree(text);
  return out;
}

}  // namespace tallyforge::printing
