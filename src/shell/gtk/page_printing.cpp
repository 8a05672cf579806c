/*
 * Takes over when the page asks to print: the operation gets an A4 setup without margins and the
 * settings of the print before, and then its dialog opens. When it finishes, its settings are
 * copied into a state shared by all prints of the view, from which the next dialog starts.
 */
#include "shell/gtk/page_printing.hpp"

namespace tallyforge {
namespace {

struct PrintState {
  GtkWindow* window;
  // Null until a print has finished; after that, a copy owned by this struct.
  GtkPrintSettings* settings = nullptr;
};

GtkPageSetup* a4_without_margins() {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(setup, a4);
  gtk_paper_size_free(a4);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_MM);
  return setup;
}

void keep_settings(WebKitPrintOperation* operation, gpointer data) {
  auto* state = static_cast<PrintState*>(data);
  GtkPrintSettings* used = webkit_print_operation_get_print_settings(operation);
  // Without settings to copy, those of the earlier print stay.
  if (used == nullptr) return;
  if (state->settings != nullptr) g_object_unref(state->settings);
  state->settings = gtk_print_settings_copy(used);
}

gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  auto* state = static_cast<PrintState*>(data);
  GtkPageSetup* setup = a4_without_margins();
  webkit_print_operation_set_page_setup(operation, setup);
  g_object_unref(setup);
  if (state->settings != nullptr) {
    webkit_print_operation_set_print_settings(operation, state->settings);
  }
  // Connected before the dialog runs, so that the end of this print is not missed.
  g_signal_connect(operation, "finished", G_CALLBACK(keep_settings), state);
  webkit_print_operation_run_dialog(operation, state->window);
  // Handled: WebKit's own handler would open a second dialog with its defaults.
  return TRUE;
}

}  // namespace

void print_pages_on_a4(WebKitWebView* view, GtkWindow* window) {
  // Lives as long as the window's one web view, that is until the process ends.
  auto* state = new PrintState{window};
  g_signal_connect(view, "print", G_CALLBACK(on_print), state);
}

}  // namespace tallyforge
