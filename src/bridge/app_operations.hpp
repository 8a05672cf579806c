#pragma once

#include "app/app.hpp"
#include "bridge/operation_table.hpp"
#include "printing/receipt_printer.hpp"
#include "settings/scale_labels.hpp"
#include "settings/stock_settings.hpp"

namespace tallyforge {

// The table of every operation that the page may call: App's, the receipt printer's, the
// scale labels' layouts and the default minimum stock.
OperationTable app_operations(App& app, printing::ReceiptPrinter& printer,
                              ScaleLabelSettings& scale_labels, StockSettings& stock);

// App's operations alone, for the tests and benchmarks that print nothing.
OperationTable app_operations(App& app);

}  // namespace tallyforge
