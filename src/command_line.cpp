/*
 * Reads the program's arguments into a CommandLine holding one command, or the reason the line is
 * wrong. Nothing is opened or checked on disk here, so a restore path may name a file that does
 * not exist.
 */
#include "command_line.hpp"

#include <string_view>

namespace tallyforge {

const char* const kOptions =
    "Usage: tallyforge [option]\n"
    "Without an option, opens the till.\n"
    "  --list-backups           the backups of both backup folders, newest first\n"
    "  --restore <backup file>  puts the backup in the store's place (with the program closed)\n"
    "  --version                the program's version\n"
    "  --help                   these options\n";

CommandLine parse_command_line(int argc, const char* const* argv) {
  if (argc < 2) return {};
  const std::string_view option = argv[1];
  CommandLine command;
  // Counts the argv entries consumed, the program's name included. After "--version extra" argc is
  // 3 and used is 2, so argv[2], "extra", is named in the error.
  int used = 2;
  if (option == "--version") {
    command.kind = CommandLine::Kind::version;
  } else if (option == "--help" || option == "-h") {
    command.kind = CommandLine::Kind::help;
  } else if (option == "--list-backups") {
    command.kind = CommandLine::Kind::list_backups;
  } else if (option == "--restore") {
    // An empty path is refused like a missing one.
    if (argc < 3 || *argv[2] == '\0') {
      return {CommandLine::Kind::wrong, {}, "--restore takes the backup file to restore"};
    }
    command = {CommandLine::Kind::restore, argv[2], {}};
    used = 3;
  } else {
    return {CommandLine::Kind::wrong, {}, "unknown option: " + std::string(option)};
  }
  if (argc > used) {
    return {CommandLine::Kind::wrong, {}, "one option at a time: " + std::string(argv[used])};
  }
  return command;
}

}  // namespace tallyforge
