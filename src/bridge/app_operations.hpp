#pragma once

#include "app/app.hpp"
#include "bridge/operation_table.hpp"
#include "printing/receipt_printer.hpp"

namespace tallyforge {

// The table of every operation that the page may call: App's, and the receipt printer's.
OperationTable app_operations(App& app, printing::ReceiptPrinter& printer);

// App's operations alone, for the tests and benchmarks that print nothing.
OperationTable app_operations(App& app);

}  // namespace tallyforge
