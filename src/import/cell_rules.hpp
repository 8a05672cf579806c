#pragma once

// How an imported spreadsheet cell's text is read: amounts as shops write them, yes/no
// flags in the three languages, barcodes in the form the till accepts, and the packs a
// row lists.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyforge::import {

// Why a cell cannot be read: a stable code that a page can say in its own language, the
// values its sentence names, by name, and the sentence in English.
struct Fault {
  std::string code;
  std::string text;
  std::vector<std::pair<std::string, std::string>> params;
};

// A cell's reading: empty (no value given), a value, or a fault that says why not.
template <typename T>
struct Reading {
  std::optional<T> value;
  std::optional<Fault> fault;  // none unless the text could not be read

  [[nodiscard]] bool refused() const { return fault.has_value(); }
};

// "1 234,56", "1234.56", "1.234,56", "1,234.56", "1 234 DA", "12 دج": the last of a
// comma or a point that is followed by one or two digits, or that stands alone, is the
// decimal mark; spaces and the other mark group thousands. A comma alone is decimal, as
// French spreadsheets write it. Any other text is refused as not_amount {text}.
Reading<double> read_amount(std::string_view text);

// 1/0, yes/no, oui/non, نعم/لا, true/false, x; empty is no value; any other text is
// refused as not_flag {text}.
Reading<bool> read_flag(std::string_view text);

// The GS1 check digit of a code's other digits: from the right they weigh 3, 1, 3, …
char check_digit(std::string_view body);

// The code the till would store: 13 digits as given, 12 (UPC-A) with a leading 0, 8
// (EAN-8) with a right check digit. Spaces around and inside are dropped, and a
// spreadsheet's number ending ".0" is taken as the whole number it is. Refused as
// barcode_not_digits {text}, barcode_check {code} (an EAN-8 whose check digit is wrong) or
// barcode_length {code, count}.
Reading<std::string> read_barcode(std::string_view text);

// A code cell's reading, and whether zeros were put back in front of the code.
struct CodeCell {
  Reading<std::string> code;
  bool zeros_restored = false;
};

// read_barcode for a cell that a workbook stored as a number when `number` is set. A
// number has lost the zeros a code began with (LibreOffice and Excel write 036000291452
// as 36000291452), so one of 6 or 7 digits, or of 9 to 11, that read_barcode refuses for
// its length, is read with zeros put back in front up to 8 or 12 digits when the check
// digit is then right. Zeros in front leave the check digit as it was, so the length
// taken is the next one up; shorter numbers are more likely the shop's own item numbers.
CodeCell read_code_cell(std::string_view text, bool number);

// A pack as a row's cells give it.
struct PackCell {
  std::string code;
  std::int64_t quantity = 0;
  bool zeros_restored = false;
};

// The packs of a pack barcode cell and a pack quantity cell: one code and one quantity, or
// several in each separated by '|' ("6130000000011 | 6130000000028" and "6 | 24"), matched
// by their place. Codes are read as read_barcode reads them; a quantity is a whole number
// from 2 to `largest` ("24.0" included). Blank cells are no packs. `codes_number`: the
// codes cell was a workbook's number, read as read_code_cell reads one. Refused as
// pack_counts {codes, quantities}, pack_no_code {text}, pack_no_quantity {code},
// pack_quantity {code, least, most, text}, or a code's own fault with "pack_" in front.
Reading<std::vector<PackCell>> read_packs(std::string_view codes, std::string_view quantities,
                                          std::int64_t largest, bool codes_number = false);

// Text with the spaces of both ends dropped (also the no-break spaces spreadsheets put).
std::string trimmed(std::string_view text);

// A product name as two names are compared: spaces at both ends dropped, each run of
// spaces inside made one, and Latin letters in lower case (ASCII, Latin-1 and Latin
// Extended-A: French and the other languages of Latin script a shop writes in; Arabic has
// no case). Accents stay: "Thé" and "The" are two names.
std::string name_key(std::string_view name);

}  // namespace tallyforge::import
