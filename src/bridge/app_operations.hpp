#pragma once

#include "app/app.hpp"
#include "bridge/operation_table.hpp"

namespace tallyforge {

// The table of every operation of App that the page may call.
OperationTable app_operations(App& app);

}  // namespace tallyforge
