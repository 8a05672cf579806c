/*
 * Turns the text of imported spreadsheet cells into amounts, flags, barcodes and packs, and names
 * into keys for comparing them. A reader returns a Reading with a value, with a Fault (a code, an
 * English text and its parameters), or with neither when the cell is blank; bad cells are not
 * reported by exceptions. The readers build on one another: read_packs splits its two cells, then
 * takes codes through read_code_cell to read_barcode and quantities through read_count to
 * read_amount. Text is handled as UTF-8 bytes, so a space of several bytes has to be skipped
 * whole.
 */
#include "import/cell_rules.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace tallyforge::import {
namespace {

// The spaces a spreadsheet may write: ASCII, no-break (U+00A0) and narrow no-break
// (U+202F), the last two being how French locales group thousands.
constexpr std::array<std::string_view, 3> kWideSpaces{"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"};

std::string without_spaces(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    const auto wide = std::find_if(kWideSpaces.begin(), kWideSpaces.end(), [&](std::string_view s) {
      return text.substr(i).starts_with(s);
    });
    if (wide != kWideSpaces.end()) {
      i += wide->size();
      continue;
    }
    out += text[i++];
  }
  return out;
}

// Currency written before or after an amount.
constexpr std::array<std::string_view, 6> kCurrencies{"DZD",
                                                      "DA",
                                                      "da",
                                                      "Da",
                                                      "\xD8\xAF.\xD8\xAC",  // د.ج
                                                      "\xD8\xAF\xD8\xAC"};  // دج

// Takes one currency mark off one end, so "1500DA" gives "1500". read_amount removes the spaces
// first, since "DA " with a space after it would not match.
std::string without_currency(std::string text) {
  for (const auto currency : kCurrencies) {
    if (text.ends_with(currency)) return text.substr(0, text.size() - currency.size());
    if (text.starts_with(currency)) return text.substr(currency.size());
  }
  return text;
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The code must hold at least one character, and digits only: the last is compared with the check
// digit worked out from those before it.
bool has_right_check_digit(std::string_view code) {
  return check_digit(code.substr(0, code.size() - 1)) == code.back();
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The text in single quotes, built by appending: GCC 12 warns (-Wrestrict) on a string
// concatenated from a literal and a temporary.
std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out.append(text);
  out += '\'';
  return out;
}

// The values of a cell that holds several, separated by '|', each trimmed. A blank cell
// holds one blank value.
std::vector<std::string> listed(std::string_view text) {
  std::vector<std::string> values;
  for (std::size_t start = 0;;) {
    const std::size_t bar = text.find('|', start);
    // For the last value bar is npos, and substr cuts the huge length down to what is left. A text
    // ending in a bar yields a final blank value: "a|" gives "a" and "".
    values.push_back(trimmed(text.substr(start, bar - start)));
    if (bar == std::string_view::npos) return values;
    start = bar + 1;
  }
}

// A whole number from `least` to `most`, written as read_amount reads amounts; none for
// any other text.
std::optional<std::int64_t> read_count(std::string_view text, std::int64_t least,
                                       std::int64_t most) {
  // A blank cell counts as 0 here, so it is refused whenever least is above 0. The range is tested
  // on the double, before the cast, because casting a value that does not fit an int64 is
  // undefined. "1 000" gives 1000 and "2.5" is refused.
  const auto amount = read_amount(text);
  const double value = amount.value.value_or(0);
  if (amount.refused() || value != std::floor(value) || value < static_cast<double>(least) ||
      value > static_cast<double>(most)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(value);
}

Fault not_amount(std::string_view text) {
  return {"not_amount", quoted(text) + " is not an amount", {{"text", std::string(text)}}};
}

}  // namespace

std::string trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  // Gives the byte length of the space that starts at i or, going backwards, ends at i, and 0 when
  // there is none. Trimming by that length keeps a wide space from being cut in half.
  const auto space_at = [&](std::size_t i, bool backwards) -> std::size_t {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n') return 1;
    for (const auto s : kWideSpaces) {
      if (!backwards && text.substr(i).starts_with(s)) return s.size();
      if (backwards && i + 1 >= s.size() && text.substr(0, i + 1).ends_with(s)) return s.size();
    }
    return 0;
  };
  // A text of spaces alone is used up by this loop, so the second one starts only when something
  // other than a space remains.
  while (begin < end) {
    const std::size_t n = space_at(begin, false);
    if (n == 0) break;
    begin += n;
  }
  while (end > begin) {
    const std::size_t n = space_at(end - 1, true);
    if (n == 0) break;
    end -= n;
  }
  return std::string(text.substr(begin, end - begin));
}

namespace {

// The code point that starts at `at`, and the bytes it takes; none (with one byte) for a
// byte that starts no well-formed UTF-8 sequence.
std::pair<std::optional<char32_t>, std::size_t> code_point(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t size = 0;
  if ((lead >> 5) == 0x6) size = 2;
  if ((lead >> 4) == 0xE) size = 3;
  if ((lead >> 3) == 0x1E) size = 4;
  if (size == 0 || at + size > text.size()) return {std::nullopt, 1};
  // The mask drops the lead byte's length bits, and each following byte adds six more. For C3 A9
  // the size is 2, the lead gives 3, and 3 * 64 + 0x29 is U+00E9, é.
  char32_t value = lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {std::nullopt, 1};
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  return {value, size};
}

// The inverse of code_point: the value's size picks the number of bytes. U+0178 needs two, 0xC0 |
// 5 and 0x80 | 0x38, which are C5 B8.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Covers more spaces than kWideSpaces, so name_key can fold a space that trimmed leaves in place.
bool is_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x3000;
}

// Latin capitals to their small letters; every other code point as it is.
char32_t lower_latin(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // À to Þ, not ×
  if (c == 0x178) return 0xFF;                               // Ÿ
  // Latin Extended-A holds each capital just before its small letter; İ (U+0130) has
  // no one small letter, and ĸ (U+0138) none at all, which shifts the pairs after it.
  const bool even_pairs = (c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177);
  const bool odd_pairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  // In the even ranges Ę (U+0118) becomes U+0119; in the odd ones Ž (U+017D) becomes U+017E. Small
  // letters have the other parity and pass through unchanged.
  if ((even_pairs && c % 2 == 0) || (odd_pairs && c % 2 == 1)) return c + 1;
  return c;
}

}  // namespace

// Gives names that differ only in Latin capitals or spacing the same key: "  Café  NOIR " becomes
// "café noir". Accents are kept, so "Cafe" and "Café" stay different.
std::string name_key(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  bool space = false;
  for (std::size_t i = 0; i < name.size();) {
    const auto [c, size] = code_point(name, i);
    if (c && is_space(*c)) {
      // A space is only noted here and written before the next letter, which joins runs into one
      // and drops spaces at either end.
      space = !key.empty();
    } else {
      if (space) key += ' ';
      space = false;
      // A stray byte stays as it is: only a well-formed letter has a small one.
      if (c)
        append_utf8(key, lower_latin(*c));
      else
        key += name[i];
    }
    i += size;
  }
  return key;
}

// Strips spaces, currency and sign, decides which mark is the decimal one, and rebuilds the number
// with a plain point for from_chars. A cell left empty by the stripping has neither value nor
// fault.
Reading<double> read_amount(std::string_view text) {
  std::string number = without_currency(without_spaces(text));
  if (number.empty()) return {};
  const bool negative = number.front() == '-';
  if (negative || number.front() == '+') number.erase(0, 1);

  const std::size_t comma = number.rfind(',');
  const std::size_t point = number.rfind('.');
  char decimal = 0;
  if (comma != std::string::npos && point != std::string::npos) {
    // With both marks present the later one is the decimal: "1.234,50" becomes "1234.50", and so
    // does "1,234.50".
    decimal = comma > point ? ',' : '.';
  } else if (comma != std::string::npos) {
    // One comma is a decimal comma; several group thousands ("1,234,567").
    decimal = std::count(number.begin(), number.end(), ',') == 1 ? ',' : 0;
  } else if (point != std::string::npos) {
    // As with commas, a single point is the decimal one, so "1.234" is a little over one, while
    // "1.234.567" is a whole number.
    decimal = std::count(number.begin(), number.end(), '.') == 1 ? '.' : 0;
  }
  std::string plain;
  bool seen_decimal = false;
  for (const char c : number) {
    if (c == decimal && !seen_decimal) {
      plain += '.';
      seen_decimal = true;
    } else if (c == ',' || c == '.') {
      continue;  // a thousands mark
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      plain += c;
    } else {
      return {.fault = not_amount(text)};
    }
  }
  // A sign or a mark with no digits ends up here, "-" for example, and is a fault rather than a
  // blank.
  if (plain.empty() || plain == ".") return {.fault = not_amount(text)};
  // from_chars reads the point whatever the process's locale (a French one writes commas).
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // A number too large for a double comes back with an error from from_chars and is refused, not
  // rounded to infinity.
  if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) {
    return {.fault = not_amount(text)};
  }
  return {.value = negative ? -value : value};
}

Reading<bool> read_flag(std::string_view text) {
  const std::string word = lower_ascii(trimmed(text));
  // A blank cell gives neither value nor fault, which leaves the default to the caller.
  if (word.empty()) return {};
  static constexpr std::array<std::string_view, 7> kYes{"1", "yes", "y", "oui", "o", "true", "x"};
  static constexpr std::array<std::string_view, 5> kNo{"0", "no", "n", "non", "false"};
  if (std::find(kYes.begin(), kYes.end(), word) != kYes.end() ||
      word == "\xD9\x86\xD8\xB9\xD9\x85") {
    return {.value = true};  // نعم
  }
  if (std::find(kNo.begin(), kNo.end(), word) != kNo.end() || word == "\xD9\x84\xD8\xA7") {
    return {.value = false};  // لا
  }
  return {.fault = Fault{
              "not_flag", quoted(text) + " is neither yes nor no", {{"text", std::string(text)}}}};
}

// Weights the digits 3, 1, 3 and so on from the right, then takes what brings the sum up to a
// multiple of ten. For "9638507" the sum is 86, so the digit is 4. The outer % 10 turns a 10 into
// 0. Counting from the right means leading zeros change nothing. The body must be digits only.
char check_digit(std::string_view body) {
  int sum = 0;
  int weight = 3;
  for (std::size_t i = body.size(); i-- > 0; weight = 4 - weight) sum += (body[i] - '0') * weight;
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

Reading<std::string> read_barcode(std::string_view text) {
  std::string code = without_spaces(text);
  if (code.empty()) return {};
  // A whole number may arrive written as a decimal, such as "96385074.0"; the ending is dropped
  // before the digits are checked.
  if (code.ends_with(".0")) code.resize(code.size() - 2);
  if (!all_digits(code)) {
    return {.fault = Fault{"barcode_not_digits",
                           "barcode " + quoted(text) + " is not all digits",
                           {{"text", std::string(text)}}}};
  }
  if (code.size() == 13) return {.value = code};
  // The leading zero makes the 12-digit and 13-digit forms of one barcode the same text. The check
  // digit is tested for the 8-digit form alone.
  if (code.size() == 12) return {.value = "0" + code};
  if (code.size() == 8) {
    if (has_right_check_digit(code)) return {.value = code};
    return {.fault = Fault{"barcode_check",
                           "barcode " + quoted(code) + " has 8 digits but a wrong check digit",
                           {{"code", code}}}};
  }
  const std::string count = std::to_string(code.size());
  return {.fault = Fault{"barcode_length",
                         "a barcode has 8, 12 or 13 digits; " + quoted(code) + " has " + count,
                         {{"code", code}, {"count", count}}}};
}

// A cell stored as a number loses its code's leading zeros. When the plain reading is refused,
// they are put back up to the next length, 8 or 12, and kept only if the check digit then agrees:
// 1234565 becomes "01234565", whose check digit is 5. Otherwise the first fault is returned.
CodeCell read_code_cell(std::string_view text, bool number) {
  CodeCell cell{.code = read_barcode(text)};
  if (!cell.code.refused() || !number) return cell;
  std::string digits = without_spaces(text);
  if (digits.ends_with(".0")) digits.resize(digits.size() - 2);
  // The check digit is computed from characters taken as digits, so anything else must be turned
  // away first.
  if (!all_digits(digits)) return cell;
  const std::size_t n = digits.size();
  const std::size_t whole = (n == 6 || n == 7) ? 8 : (n >= 9 && n <= 11) ? 12 : 0;
  if (whole == 0) return cell;
  const std::string code = std::string(whole - n, '0') + digits;
  if (!has_right_check_digit(code)) return cell;
  return {.code = read_barcode(code), .zeros_restored = true};
}

// Pairs the nth code with the nth quantity and stops at the first fault, so a cell yields either
// all its packs or none. PackCell also records whether zeros were restored.
Reading<std::vector<PackCell>> read_packs(std::string_view codes_text,
                                          std::string_view quantities_text, std::int64_t largest,
                                          bool codes_number) {
  auto codes = listed(codes_text);
  auto quantities = listed(quantities_text);
  // A blank cell beside a list lacks each of its values, rather than differing in number.
  if (codes.size() == 1 && codes[0].empty()) codes.resize(quantities.size());
  if (quantities.size() == 1 && quantities[0].empty()) quantities.resize(codes.size());
  if (codes.size() != quantities.size()) {
    const std::string given = std::to_string(codes.size());
    const std::string counted = std::to_string(quantities.size());
    return {.fault =
                Fault{"pack_counts",
                      "pack barcodes and quantities differ in number: " + given + " and " + counted,
                      {{"codes", given}, {"quantities", counted}}}};
  }
  std::vector<PackCell> packs;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // A pair blank on both sides is skipped, so a trailing bar in both cells does no harm.
    if (codes[i].empty() && quantities[i].empty()) continue;
    if (codes[i].empty()) {
      return {.fault = Fault{"pack_no_code",
                             "pack quantity " + quoted(quantities[i]) + " has no barcode",
                             {{"text", quantities[i]}}}};
    }
    // A workbook's number holds one code: a list of them is text.
    auto [code, restored] = read_code_cell(codes[i], codes_number && codes.size() == 1);
    if (code.refused()) {
      // The code's own fault, said of the pack.
      Fault& fault = *code.fault;
      // The prefix sets a pack's faults apart from the product's own: "barcode_length" becomes
      // "pack_barcode_length" with the same params.
      return {.fault = Fault{"pack_" + fault.code, "pack: " + fault.text, std::move(fault.params)}};
    }
    const std::string& barcode = *code.value;
    if (quantities[i].empty()) {
      return {.fault = Fault{
                  "pack_no_quantity", "pack " + barcode + " has no quantity", {{"code", barcode}}}};
    }
    // One unit is the product's own barcode, not a pack.
    constexpr std::int64_t kLeast = 2;
    const auto quantity = read_count(quantities[i], kLeast, largest);
    if (!quantity) {
      const std::string least = std::to_string(kLeast);
      const std::string most = std::to_string(largest);
      return {.fault = Fault{
                  "pack_quantity",
                  "pack " + barcode + ": " + quoted(quantities[i]) +
                      " is not a whole number from " + least + " to " + most,
                  {{"code", barcode}, {"least", least}, {"most", most}, {"text", quantities[i]}}}};
    }
    packs.push_back({barcode, *quantity, restored});
  }
  if (packs.empty()) return {};
  return {.value = std::move(packs)};
}

}  // namespace tallyforge::import
