#pragma once

#include <string>
#include <string_view>

#include "bridge/operation_table.hpp"

namespace tallyforge {

// The page-side bridge script for a transport ("webkit" or "webview2" for the desktop
// window, "http" for the development server), with the names of the table's operations.
// token is sent with every call by the HTTP transport.
std::string bridge_script(const OperationTable& table, std::string_view transport,
                          std::string_view token = {});

}  // namespace tallyforge
