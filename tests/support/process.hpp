#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tallyforge::testing {

// A child process whose standard output and error go to files in a folder, so a test
// can wait for a line and read everything afterwards.
class Process {
 public:
  // env replaces the environment entirely; cwd is the child's working folder.
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::filesystem::path& cwd, const std::filesystem::path& output_dir);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Waits for the exit; the status, or nothing when the time ran out.
  std::optional<int> wait(std::chrono::milliseconds limit);
  bool wait_for_output(const std::string& text, std::chrono::milliseconds limit);
  std::string out() const;
  std::string err() const;
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  bool reaped_ = false;
  std::filesystem::path out_file_;
  std::filesystem::path err_file_;
};

// The variables a child needs to run in a sandboxed home: HOME and the XDG folders
// point into root; PATH and the display are kept.
std::map<std::string, std::string> isolated_env(const std::filesystem::path& root);

}  // namespace tallyforge::testing
