#pragma once

#include "app/app.hpp"
#include "bridge/operation_table.hpp"
#include "printing/receipt_printer.hpp"
#include "settings/scale_labels.hpp"

namespace tallyforge {

// The table of every operation that the page may call: App's, the receipt printer's and
// the scale labels' layouts.
OperationTable app_operations(App& app, printing::ReceiptPrinter& printer,
                              ScaleLabelSettings& scale_labels);

// App's operations alone, for the tests and benchmarks that print nothing.
OperationTable app_operations(App& app);

}  // namespace tallyforge
