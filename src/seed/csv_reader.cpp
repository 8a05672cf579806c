/*
 * Walks the text once with a single position, building one record per call of next. The field
 * readers stop at the comma or line end after a field and leave it to next, which decides whether
 * the record goes on. Line breaks inside quotes also move the line count, so errors name the right
 * place.
 */
#include "seed/csv_reader.hpp"

namespace tallyforge {

void CsvReader::fail(const char* what) const {
  throw CsvError("parse error on line " + std::to_string(line_) + ", column " +
                 std::to_string(pos_ - line_start_ + 1) + ": " + what);
}

bool CsvReader::at_line_end() const {
  // The end of the text counts as a line end; a CR without an LF does not, and stays in its field.
  return pos_ >= text_.size() || text_[pos_] == '\n' ||
         (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
}

void CsvReader::skip_line_end() {
  if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
  if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  ++line_;
  line_start_ = pos_;
}

std::string CsvReader::quoted_field() {
  ++pos_;  // opening quote
  std::string field;
  for (;;) {
    if (pos_ >= text_.size()) fail("extraneous or missing \" in quoted field");
    const char c = text_[pos_++];
    if (c == '"') {
      // A doubled quote is one quote of the text: "a""b" reads as a"b.
      if (pos_ < text_.size() && text_[pos_] == '"') {
        field.push_back('"');
        ++pos_;
        continue;
      }
      if (!at_line_end() && text_[pos_] != ',') fail("extraneous or missing \" in quoted field");
      return field;
    }
    if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') continue;  // CR LF inside is LF
    if (c == '\n') {
      ++line_;
      line_start_ = pos_;
    }
    field.push_back(c);
  }
}

std::string CsvReader::plain_field() {
  const std::size_t start = pos_;
  while (!at_line_end() && text_[pos_] != ',') {
    if (text_[pos_] == '"') fail("bare \" in non-quoted field");
    ++pos_;
  }
  return std::string(text_.substr(start, pos_ - start));
}

bool CsvReader::next(std::vector<std::string>& fields) {
  fields.clear();
  while (pos_ < text_.size() && at_line_end()) skip_line_end();  // empty lines
  if (pos_ >= text_.size()) return false;
  for (;;) {
    // After a trailing comma this adds an empty field, so "a," gives two fields.
    fields.push_back(pos_ < text_.size() && text_[pos_] == '"' ? quoted_field() : plain_field());
    if (at_line_end()) {
      skip_line_end();
      return true;
    }
    ++pos_;  // the comma
  }
}

}  // namespace tallyforge
