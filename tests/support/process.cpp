/*
 * Starts a child process with its output sent to files, and builds a sandboxed environment for it.
 * The constructor spawns the child, the waiting methods poll its exit or its output file until a
 * limit, and the destructor kills and reaps a child that wait() has not reaped.
 */
#include "support/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tallyforge::testing {
namespace {

// A file that cannot be opened reads as empty text.
std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

Process::Process(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& env, const std::filesystem::path& cwd,
                 const std::filesystem::path& output_dir)
    : out_file_(output_dir / "stdout.txt"), err_file_(output_dir / "stderr.txt") {
  std::vector<std::string> env_text;
  for (const auto& [key, value] : env) env_text.push_back(key + "=" + value);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  // Pointers are taken only once env_text is complete, since growing it could move the strings.
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is empty, so a child that reads it sees the end at once instead of blocking.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Runs after the opens above, so a relative output folder is resolved from the parent's working
  // folder.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // Does not search PATH, so argv[0] must be a path to the program, and argv must not be empty.
  const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A throw here means the destructor never runs, so no signal goes to pid -1.
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
}

Process::~Process() {
  // Once reaped, the pid may belong to another process and must not be signalled.
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> Process::wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Checked after waitpid, so even a zero limit looks once.
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Process::wait_for_output(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // Rereads the whole file each time, so text written in several pieces is still found.
    if (out().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string Process::out() const { return read_file(out_file_); }
std::string Process::err() const { return read_file(err_file_); }

std::map<std::string, std::string> isolated_env(const std::filesystem::path& root) {
  std::map<std::string, std::string> env{
      {"HOME", (root / "home").string()},
      {"XDG_DATA_HOME", (root / "data").string()},
      {"XDG_CONFIG_HOME", (root / "config").string()},
      {"XDG_CACHE_HOME", (root / "cache").string()},
      {"XDG_RUNTIME_DIR", (root / "runtime").string()},
  };
  std::filesystem::create_directories(root / "home");
  std::filesystem::create_directories(root / "runtime");
  // The XDG runtime folder must be accessible to its owner alone.
  std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
  for (const char* keep : {"PATH", "DISPLAY", "XAUTHORITY", "LANG", "TZ"}) {
    // Variables unset in the parent stay unset in the child, not empty.
    if (const char* value = std::getenv(keep)) env[keep] = value;
  }
  return env;
}

}  // namespace tallyforge::testing
