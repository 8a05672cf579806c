#include "support/escpos_reader.hpp"

#include <stdexcept>

namespace tallyforge::testing {
namespace {

class Cursor {
 public:
  explicit Cursor(const std::string& bytes) : bytes_(bytes) {}
  [[nodiscard]] bool done() const { return at_ >= bytes_.size(); }
  std::uint8_t next() {
    if (done()) throw std::runtime_error("the stream ends inside a command");
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }
  int le16() {
    const int low = next();
    return low | (next() << 8);
  }
  [[nodiscard]] std::size_t at() const { return at_; }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

Printout read_escpos(const std::string& bytes) {
  Printout out;
  Cursor in(bytes);
  while (!in.done()) {
    const std::uint8_t command = in.next();
    const std::uint8_t what = in.next();
    if (command == 0x1B && what == '@') {
      out.initialised = true;
    } else if (command == 0x1B && what == 'p') {
      in.next();
      in.next();
      in.next();
      ++out.drawer_pulses;
      out.drawer_before_image = out.height == 0;
    } else if (command == 0x1B && what == 'd') {
      in.next();
    } else if (command == 0x1D && what == 'v') {
      if (in.next() != '0') throw std::runtime_error("GS v without 0");
      in.next();  // density
      const int row_bytes = in.le16();
      const int rows = in.le16();
      if (out.row_bytes != 0 && out.row_bytes != row_bytes) {
        throw std::runtime_error("bands of different widths");
      }
      out.row_bytes = row_bytes;
      for (int i = 0; i < row_bytes * rows; ++i) out.bits.push_back(in.next());
      out.height += rows;
      ++out.bands;
    } else if (command == 0x1D && what == 'V') {
      if (in.next() == 66) in.next();
      out.cut = true;
    } else {
      throw std::runtime_error("unknown command at byte " + std::to_string(in.at() - 2));
    }
  }
  return out;
}

}  // namespace tallyforge::testing
