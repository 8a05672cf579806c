#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tallyforge {

class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads comma-separated records from a text: a field may be enclosed in double quotes
// (then it may hold commas and line breaks, and "" stands for one quote); a quote inside
// an unenclosed field is an error; empty lines are skipped; CR LF ends a line like LF;
// a record may have any number of fields.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {}

  // The next record; false at the end of the text. Throws CsvError.
  bool next(std::vector<std::string>& fields);

 private:
  [[noreturn]] void fail(const char* what) const;
  [[nodiscard]] bool at_line_end() const;
  void skip_line_end();
  std::string quoted_field();
  std::string plain_field();

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;
};

}  // namespace tallyforge
