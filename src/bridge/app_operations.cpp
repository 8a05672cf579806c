/*
 * Builds the table that ties operation names to member functions of the program's objects. One
 * overload registers what App alone offers; the other starts from that table and adds the
 * operations of the receipt printer, the scale labels and the stock settings. Each entry goes
 * through bind_operation, and the printer calls that may block are moved to their own lane before
 * they are added. Building the table calls none of the bound functions.
 */
#include "bridge/app_operations.hpp"

#include "bridge/bind_operation.hpp"
#include "bridge/printing_records.hpp"

namespace tallyforge {
namespace {

// The receipt printer's calls that can wait on the printer or the print service for the
// whole time limit.
Operation on_printer_lane(Operation operation) {
  // The operation is taken by value, so the lane is set on this function's own copy, which is then
  // returned for the table. An operation that does not pass through here keeps the lane that
  // bind_operation gave it.
  operation.lane = Lane::printer;
  return operation;
}

}  // namespace

// Needs nothing but the App, so a table can be built without a printer or settings objects. Each
// entry pairs a name with the member function of the same name, and the strings in braces label
// its arguments; a renamed or reordered parameter has to be followed here by hand, because a label
// is plain text that the compiler cannot check against the function.
OperationTable app_operations(App& app) {
  OperationTable table;
  table.add(bind_operation("GetVersion", {}, app, &App::GetVersion));
  table.add(bind_operation("ToggleFullscreen", {}, app, &App::ToggleFullscreen));
  table.add(bind_operation("IsFullscreen", {}, app, &App::IsFullscreen));

  table.add(bind_operation("GetCatalog", {}, app, &App::GetCatalog));
  // The plural label marks an operation on several products, as in DeleteProducts, whereas
  // DeleteProduct below is labelled with a single id.
  table.add(bind_operation("GetProducts", {"product ids"}, app, &App::GetProducts));
  table.add(bind_operation("GetProductByBarcode", {"barcode"}, app, &App::GetProductByBarcode));
  table.add(bind_operation("SaveProduct", {"product"}, app, &App::SaveProduct));
  table.add(bind_operation("DeleteProduct", {"product id"}, app, &App::DeleteProduct));
  table.add(bind_operation("DeleteProducts", {"product ids"}, app, &App::DeleteProducts));
  table.add(
      bind_operation("UpdateQuickSellOrder", {"product ids"}, app, &App::UpdateQuickSellOrder));

  table.add(bind_operation("ImportProducts", {"rows", "options"}, app, &App::ImportProducts));

  table.add(bind_operation("SellProduct", {"product id", "quantity"}, app, &App::SellProduct));
  table.add(
      bind_operation("ProcessSale", {"lines", "client id", "sale id"}, app, &App::ProcessSale));
  table.add(bind_operation("UndoSale", {"sale id", "reason"}, app, &App::UndoSale));
  table.add(bind_operation("ProcessReturn", {"product id", "quantity", "reason"}, app,
                           &App::ProcessReturn));
  table.add(bind_operation("RecordDamage", {"product id", "quantity", "reason"}, app,
                           &App::RecordDamage));

  table.add(bind_operation("GetStatistics", {"period", "start date", "end date"}, app,
                           &App::GetStatistics));
  table.add(bind_operation("GetStatisticsTotals", {"period", "start date", "end date"}, app,
                           &App::GetStatisticsTotals));
  // Begins with the same three labels as the other statistics operations over a period, and adds
  // two for paging: where to continue and how much to return.
  table.add(bind_operation("GetStatisticsPage",
                           {"period", "start date", "end date", "after", "limit"}, app,
                           &App::GetStatisticsPage));
  table.add(bind_operation("GetSalesChart", {"period", "start date", "end date"}, app,
                           &App::GetSalesChart));
  table.add(bind_operation("GetTopProducts", {"period", "start date", "end date"}, app,
                           &App::GetTopProducts));
  table.add(bind_operation("GetDayClose", {"day"}, app, &App::GetDayClose));

  table.add(bind_operation("GetClients", {}, app, &App::GetClients));
  table.add(bind_operation("SaveClient", {"name"}, app, &App::SaveClient));
  table.add(bind_operation("UpdateClientName", {"client id", "name"}, app, &App::UpdateClientName));
  table.add(bind_operation("AddPayment", {"client id", "amount"}, app, &App::AddPayment));
  table.add(bind_operation("GetClientHistory", {"client id"}, app, &App::GetClientHistory));
  return table;
}

OperationTable app_operations(App& app, printing::ReceiptPrinter& printer,
                              ScaleLabelSettings& scale_labels, StockSettings& stock) {
  using printing::ReceiptPrinter;
  // Starts from the App's own operations, so one added to the overload above appears in this table
  // too and must not be added here again.
  OperationTable table = app_operations(app);
  // Reading and saving the printer settings stay off the printer lane, unlike the three printer
  // calls that follow, so they are not queued there with a call that is waiting on the printer.
  table.add(bind_operation("GetPrinterSettings", {}, printer, &ReceiptPrinter::GetPrinterSettings));
  table.add(bind_operation("SavePrinterSettings", {"settings"}, printer,
                           &ReceiptPrinter::SavePrinterSettings));
  table.add(
      on_printer_lane(bind_operation("ListPrinters", {}, printer, &ReceiptPrinter::ListPrinters)));
  // The wrapper goes around the finished operation and changes only its lane; the name, labels and
  // bound function stay as bind_operation set them. A new printer call that can block needs the
  // same wrapping.
  table.add(on_printer_lane(
      bind_operation("PrintImage", {"image", "job"}, printer, &ReceiptPrinter::PrintImage)));
  table.add(
      on_printer_lane(bind_operation("OpenDrawer", {}, printer, &ReceiptPrinter::OpenDrawer)));
  // From here on the operations are bound to the settings objects and not to the printer, and they
  // keep their default lane.
  table.add(
      bind_operation("GetScaleLabels", {}, scale_labels, &ScaleLabelSettings::GetScaleLabels));
  table.add(bind_operation("SaveScaleLabels", {"layouts"}, scale_labels,
                           &ScaleLabelSettings::SaveScaleLabels));
  table.add(bind_operation("GetDefaultMinStock", {}, stock, &StockSettings::GetDefaultMinStock));
  table.add(bind_operation("SaveDefaultMinStock", {"minimum"}, stock,
                           &StockSettings::SaveDefaultMinStock));
  return table;
}

}  // namespace tallyforge
