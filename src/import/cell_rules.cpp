#include "import/cell_rules.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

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
    values.push_back(trimmed(text.substr(start, bar - start)));
    if (bar == std::string_view::npos) return values;
    start = bar + 1;
  }
}

// A whole number from `least` to `most`, written as read_amount reads amounts.
Reading<std::int64_t> read_count(std::string_view text, std::int64_t least, std::int64_t most) {
  const auto amount = read_amount(text);
  const double value = amount.value.value_or(0);
  if (amount.refused() || value != std::floor(value) || value < static_cast<double>(least) ||
      value > static_cast<double>(most)) {
    std::string fault = quoted(text);
    fault += " is not a whole number from ";
    fault += std::to_string(least);
    fault += " to ";
    fault += std::to_string(most);
    return {.fault = fault};
  }
  return {.value = static_cast<std::int64_t>(value)};
}

}  // namespace

std::string trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  const auto space_at = [&](std::size_t i, bool backwards) -> std::size_t {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n') return 1;
    for (const auto s : kWideSpaces) {
      if (!backwards && text.substr(i).starts_with(s)) return s.size();
      if (backwards && i + 1 >= s.size() && text.substr(0, i + 1).ends_with(s)) return s.size();
    }
    return 0;
  };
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

Reading<double> read_amount(std::string_view text) {
  std::string number = without_currency(without_spaces(text));
  if (number.empty()) return {};
  const bool negative = number.front() == '-';
  if (negative || number.front() == '+') number.erase(0, 1);

  const std::size_t comma = number.rfind(',');
  const std::size_t point = number.rfind('.');
  char decimal = 0;
  if (comma != std::string::npos && point != std::string::npos) {
    decimal = comma > point ? ',' : '.';
  } else if (comma != std::string::npos) {
    // One comma is a decimal comma; several group thousands ("1,234,567").
    decimal = std::count(number.begin(), number.end(), ',') == 1 ? ',' : 0;
  } else if (point != std::string::npos) {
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
      return {.fault = quoted(text) + " is not an amount"};
    }
  }
  if (plain.empty() || plain == ".") return {.fault = quoted(text) + " is not an amount"};
  // from_chars reads the point whatever the process's locale (a French one writes commas).
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) {
    return {.fault = quoted(text) + " is not an amount"};
  }
  return {.value = negative ? -value : value};
}

Reading<bool> read_flag(std::string_view text) {
  const std::string word = lower_ascii(trimmed(text));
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
  return {.fault = quoted(text) + " is neither yes nor no"};
}

char check_digit(std::string_view body) {
  int sum = 0;
  int weight = 3;
  for (std::size_t i = body.size(); i-- > 0; weight = 4 - weight) sum += (body[i] - '0') * weight;
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

Reading<std::string> read_barcode(std::string_view text) {
  std::string code = without_spaces(text);
  if (code.empty()) return {};
  if (code.ends_with(".0")) code.resize(code.size() - 2);
  if (!all_digits(code)) return {.fault = "barcode " + quoted(text) + " is not all digits"};
  if (code.size() == 13) return {.value = code};
  if (code.size() == 12) return {.value = "0" + code};
  if (code.size() == 8) {
    if (has_right_check_digit(code)) return {.value = code};
    return {.fault = "barcode " + quoted(code) + " has 8 digits but a wrong check digit"};
  }
  return {.fault = "a barcode has 8, 12 or 13 digits; '" + code + "' has " +
                   std::to_string(code.size())};
}

Reading<std::vector<PackCell>> read_packs(std::string_view codes_text,
                                          std::string_view quantities_text, std::int64_t largest) {
  auto codes = listed(codes_text);
  auto quantities = listed(quantities_text);
  // A blank cell beside a list lacks each of its values, rather than differing in number.
  if (codes.size() == 1 && codes[0].empty()) codes.resize(quantities.size());
  if (quantities.size() == 1 && quantities[0].empty()) quantities.resize(codes.size());
  if (codes.size() != quantities.size()) {
    std::string fault = "pack barcodes and quantities differ in number: ";
    fault += std::to_string(codes.size());
    fault += " and ";
    fault += std::to_string(quantities.size());
    return {.fault = fault};
  }
  std::vector<PackCell> packs;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i].empty() && quantities[i].empty()) continue;
    if (codes[i].empty()) {
      return {.fault = "pack quantity " + quoted(quantities[i]) + " has no barcode"};
    }
    const auto code = read_barcode(codes[i]);
    if (code.refused()) return {.fault = "pack: " + code.fault};
    const std::string& barcode = *code.value;
    if (quantities[i].empty()) return {.fault = "pack " + barcode + " has no quantity"};
    const auto quantity = read_count(quantities[i], 2, largest);
    if (quantity.refused()) return {.fault = "pack " + barcode + ": " + quantity.fault};
    packs.push_back({barcode, *quantity.value});
  }
  if (packs.empty()) return {};
  return {.value = std::move(packs)};
}

}  // namespace tallyforge::import
