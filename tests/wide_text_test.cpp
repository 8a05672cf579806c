// The one conversion between the program's UTF-8 and Windows' UTF-16, which the window,
// the printers and the update's HTTPS client all go through.

#include "platform/wide_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tallyforge {
namespace {

using namespace std::string_view_literals;
using platform::to_utf8;
using platform::to_wide;

// The UTF-8 side is written as text, the UTF-16 side as code units, so that each case
// checks the conversion against the characters themselves.
TEST(WideText, TextGoesBothWaysUnchanged) {
  struct Case {
    const char* name;
    std::string_view utf8;
    std::wstring_view utf16;
  };
  const Case cases[] = {
      {"empty", "", L""},
      {"ASCII", "Receipt 42", L"Receipt 42"},
      {"Arabic", "حليب", L"\u062D\u0644\u064A\u0628"},
      {"French", "Crème brûlée, 2 €", L"Cr\u00E8me br\u00FBl\u00E9e, 2 \u20AC"},
      {"outside the BMP, a surrogate pair", "🛒", L"\xD83D\xDED2"},
      {"a NUL inside", "a\0b"sv, L"a\0b"sv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_wide(c.utf8), c.utf16);
    EXPECT_EQ(to_utf8(c.utf16), c.utf8);
  }
}

// What is not UTF-8 or UTF-16 is replaced with U+FFFD, and the rest of the text kept.
TEST(WideText, InvalidInputBecomesReplacementCharacters) {
  struct Case {
    const char* name;
    std::string_view utf8;
    std::wstring_view utf16;
  };
  const Case to_wide_cases[] = {
      {"a byte that is never UTF-8", "a\xFFz", L"a\xFFFDz"},
      {"a sequence cut short at the end", "caf\xC3", L"caf\xFFFD"},
      {"a continuation byte alone", "\x80ok", L"\xFFFDok"},
  };
  for (const Case& c : to_wide_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_wide(c.utf8), c.utf16);
  }
  const Case to_utf8_cases[] = {
      {"a lone high surrogate", "a\xEF\xBF\xBDz", L"a\xD800z"},
      {"a lone low surrogate at the end", "z\xEF\xBF\xBD", L"z\xDC00"},
      {"a pair in the wrong order", "\xEF\xBF\xBD\xEF\xBF\xBD", L"\xDED2\xD83D"},
  };
  for (const Case& c : to_utf8_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_utf8(c.utf16), c.utf8);
  }
}

}  // namespace
}  // namespace tallyforge
