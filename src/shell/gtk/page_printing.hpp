#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace tallyforge {

// The page prints whole A4 sheets laid out to the millimetre (labels, the day close, the
// low-stock list), with margins of their own. The print dialog therefore starts on A4
// with no margins of its own: the system's default margins shrink the printable height
// below a sheet's, and every sheet then spills a blank page. The printer and paper the
// user picks are kept for the next print while the program runs.
void print_pages_on_a4(WebKitWebView* view, GtkWindow* window);

}  // namespace tallyforge
