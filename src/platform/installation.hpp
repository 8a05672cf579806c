#pragma once

#include <string_view>

namespace tallyforge::platform {

// Where an installer listed this program among the system's installed programs, makes
// the version shown there this executable's own (as "1.5.0"). A self-update replaces the
// executable without the installer, and the list would otherwise keep naming the
// version that was installed. Nothing happens for a copy run from anywhere else, or
// where the system has no such list. Never throws: the list is a courtesy.
void record_installed_version(std::string_view version);

}  // namespace tallyforge::platform
