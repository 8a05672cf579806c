#pragma once

// A receipt printer that is one of the system's printers: a CUPS queue on Linux
// (print_queue_cups.cpp), a printer of the Windows spooler (print_queue_win32.cpp). The
// bytes go as one raw job, which no driver turns into anything else.

#include <string>
#include <string_view>
#include <vector>

#include "printing/print_error.hpp"

namespace tallyforge::printing {

// Throws PrintError when the system has no such printer, no print service, or the job
// is refused or not taken by the deadline.
void write_to_queue(const std::string& name, std::string_view bytes, const Deadline& deadline);

// The names of the system's printers, sorted; none when there are none or the system has
// no print service.
std::vector<std::string> system_printers(const Deadline& deadline);

}  // namespace tallyforge::printing
