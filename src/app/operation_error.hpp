#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tallyforge {

// The values a refusal's message names, by name, as text: the page puts them into its own
// translation of the code.
using RefusalParams = std::vector<std::pair<std::string, std::string>>;

// Why an operation will not do what it was asked, in a form the page can say in its own
// language: a stable code, the values its message names, and the English text for the
// callers that read text (logs, the command line, older pages).
struct Refusal {
  std::string Code;
  std::string Text;
  RefusalParams Params;
};

// A refusal thrown by an operation; the bridge sends its code and parameters beside the text.
class OperationError : public std::runtime_error {
 public:
  OperationError(std::string code, const std::string& text, RefusalParams params = {})
      : std::runtime_error(text), refusal_{std::move(code), text, std::move(params)} {}
  explicit OperationError(Refusal refusal)
      : std::runtime_error(refusal.Text), refusal_(std::move(refusal)) {}
  // Not yet given a code: being converted, then removed.
  explicit OperationError(const std::string& text) : OperationError("", text) {}

  const Refusal& refusal() const noexcept { return refusal_; }

 private:
  Refusal refusal_;
};

}  // namespace tallyforge
