#include "bridge/app_operations.hpp"

#include "bridge/bind_operation.hpp"

namespace tallyforge {

OperationTable app_operations(App& app) {
  OperationTable table;
  table.add(bind_operation("GetVersion", {}, app, &App::GetVersion));
  table.add(bind_operation("ToggleFullscreen", {}, app, &App::ToggleFullscreen));
  table.add(bind_operation("IsFullscreen", {}, app, &App::IsFullscreen));
  return table;
}

}  // namespace tallyforge
