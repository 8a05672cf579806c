#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace tallyforge {

// A file the page hands over (an export) is saved where the user chooses in the system's
// save dialog, over the window; cancelling the dialog cancels the download.
void save_downloads_where_the_user_chooses(WebKitNetworkSession* session, GtkWindow* window);

// Whether a navigation is the page handing over a file it made: a blob of our origin,
// from a link with a download name.
bool is_page_download(WebKitNavigationAction* action, const char* origin);

}  // namespace tallyforge
