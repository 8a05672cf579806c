#include "platform/installation.hpp"

namespace tallyforge::platform {

// The Debian package is upgraded by the package manager, which keeps its own record.
void record_installed_version(std::string_view) {}

}  // namespace tallyforge::platform
