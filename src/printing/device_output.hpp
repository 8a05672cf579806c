#pragma once

// A receipt printer named by a path: a device the system shows as a file (/dev/usb/lp0,
// a serial port, COM3, LPT1) or a plain file, which keeps every job as a printer's
// stream would. One file per system: device_output_posix.cpp, device_output_win32.cpp.

#include <string>
#include <string_view>

#include "printing/print_error.hpp"
#include "printing/printer_path.hpp"

namespace tallyforge::printing {

// COM1 to COM255 and LPT1 to LPT255, in any case: Windows' names of its ports.
bool is_port_name(std::string_view printer);

// Whether the printer's name is a path rather than a printer of the system's print
// service: it holds a slash or a backslash, or it names a port.
bool names_a_path(std::string_view printer);

// Whether the printer is one of the devices that receipt printers are on this system: a
// serial, USB or Bluetooth port's device on Linux, or a link to one (missing while
// unplugged, never a plain file), a COM or LPT port or a pipe on Windows. Throws
// PrintError for a name that only the other system gives its devices.
bool is_printer_device(const std::string& printer);

// Appends the bytes to the device or to the file for receipts, creating that file when it
// is missing (never a device). What is opened is checked again: a file that has turned
// into another kind of thing, or holds something else than receipts, is refused. Throws
// PrintError when it cannot be opened or written, or has not taken every byte by the
// deadline; `printer` names it in the reasons.
void write_to_path(const std::string& printer, const PrinterPath& target, std::string_view bytes,
                   const Deadline& deadline);

}  // namespace tallyforge::printing
