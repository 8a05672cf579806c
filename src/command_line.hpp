#pragma once

// The program's command line: without an option the till's window opens; an option runs
// its command instead, and the program ends.

#include <filesystem>
#include <string>

namespace tallyforge {

struct CommandLine {
  enum class Kind { window, version, help, list_backups, restore, wrong };
  Kind kind = Kind::window;
  std::filesystem::path file;  // restore: the backup
  std::string error;           // wrong: what is wrong with it
};

// The options, one a line with what each does, as --help prints them.
extern const char* const kOptions;

// A line that is not one of the options, or holds more than one, is `wrong`: the program
// says why, prints the options and ends with status 2, before it reads or makes anything.
CommandLine parse_command_line(int argc, const char* const* argv);

}  // namespace tallyforge
