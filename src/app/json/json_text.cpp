/*
 * Appends numbers, booleans, strings and name-text pairs to a caller's string as JSON text.
 * Doubles are split into shortest digits and an exponent, then laid out as JavaScript would show
 * them. Strings are copied in runs, broken only where a byte needs an escape or is not valid
 * UTF-8. The templates in the header build lists and records out of these overloads.
 */
#include "app/json/json_text.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "text/hex.hpp"

namespace tallyforge::json_text {

void append(std::string& out, double value) {
  // Checked first, because to_chars would write "nan" or "inf", which is not JSON.
  if (!std::isfinite(value)) throw NonFiniteNumber();
  // Whole amounts, the usual case for prices, are written like integers.
  if (value == std::trunc(value) && std::fabs(value) < 1e15 &&
      !(value == 0 && std::signbit(value))) {
    // Below 1e15 the cast is exact. Negative zero is kept out, as an integer would lose its sign;
    // it leaves the code below as "-0".
    append(out, static_cast<std::int64_t>(value));
    return;
  }
  // The shortest digits that read back to the same value, as "d.ddde±xx".
  std::array<char, 64> text{};
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific)
          .ptr;
  const std::string_view scientific(text.data(), static_cast<std::size_t>(end - text.data()));
  const double magnitude = std::fabs(value);
  // Exponent form only outside [1e-6, 1e21), as JavaScript writes numbers.
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
    out.append(scientific);
    return;
  }
  const auto e_pos = scientific.find('e');
  int exponent = 0;
  // from_chars does not accept a leading plus, so "+16" is read from its second character, while
  // "-03" is read whole.
  std::from_chars(scientific.data() + e_pos + 1 + (scientific[e_pos + 1] == '+'),
                  scientific.data() + scientific.size(), exponent);
  std::array<char, 32> digits{};
  int count = 0;
  for (const char c : scientific.substr(0, e_pos)) {
    if (c >= '0' && c <= '9') digits[static_cast<std::size_t>(count++)] = c;
  }
  const std::string_view all(digits.data(), static_cast<std::size_t>(count));
  if (std::signbit(value)) out.push_back('-');
  // No digit falls after the point: 1.5e+16 has digits "15" and exponent 16, so 15 zeros follow.
  if (exponent >= count - 1) {
    out.append(all);
    out.append(static_cast<std::size_t>(exponent) - static_cast<std::size_t>(count - 1), '0');
  } else if (exponent >= 0) {
    // The point falls inside the digits: 1.234e+01 gives "12", the point and "34".
    out.append(all.substr(0, static_cast<std::size_t>(exponent + 1)));
    out.push_back('.');
    out.append(all.substr(static_cast<std::size_t>(exponent + 1)));
  } else {
    out += "0.";
    // 2.5e-03 needs two zeros after the point before "25", giving 0.0025.
    out.append(static_cast<std::size_t>(-exponent) - 1, '0');
    out.append(all);
  }
}

void append(std::string& out, std::int64_t value) {
  // The longest value, the lowest int64, takes 20 characters.
  std::array<char, 24> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  out.append(text.data(), end);
}

// A string literal passed to append would land here, since a pointer converts to bool ahead of
// string_view; wrap it in a string_view first.
void append(std::string& out, bool value) { out += value ? "true" : "false"; }

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when the bytes there are not one.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned min = 0;
  unsigned code = 0;
  // Leads 0xC0 and 0xC1 are left out because they could only start overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, code = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, code = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, code = lead & 0x07U;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid, and the loop below must not read past
  // it.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3FU);
  }
  // Refuses overlong forms, such as E0 80 80 with code 0 under the minimum 0x800, and the
  // surrogate range.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

void append(std::string& out, std::string_view value) {
  out.push_back('"');
  std::size_t i = 0;
  std::size_t run = 0;  // start of the bytes that go out as they are
  while (i < value.size()) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      // A valid sequence stays in the current run and goes out unchanged.
      if (const std::size_t length = utf8_length(value, i); length != 0) {
        i += length;
        continue;
      }
    }
    // Flushes the plain bytes gathered before this one, which is then replaced.
    out.append(value.substr(run, i - run));
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          append_hex(out, &c, 1);
        } else {
          out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
        }
    }
    // Only one byte is passed over, so a broken sequence gets one U+FFFD for each of its bad
    // bytes.
    run = ++i;
  }
  out.append(value.substr(run));
  out.push_back('"');
}

// Names are escaped like values, and a repeated name is written again, not merged.
void append(std::string& out, const std::vector<std::pair<std::string, std::string>>& members) {
  out.push_back('{');
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) out.push_back(',');
    append(out, std::string_view(members[i].first));
    out.push_back(':');
    append(out, std::string_view(members[i].second));
  }
  out.push_back('}');
}

}  // namespace tallyforge::json_text
