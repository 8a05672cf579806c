#include "shell/gtk/downloads.hpp"

#include <string>

namespace tallyforge {
namespace {

struct SaveRequest {
  WebKitDownload* download;
  GtkFileChooserNative* dialog;
};

void on_save_response(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* request = static_cast<SaveRequest*>(data);
  GFile* file = response == GTK_RESPONSE_ACCEPT
                    ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))
                    : nullptr;
  char* path = file != nullptr ? g_file_get_path(file) : nullptr;
  if (path != nullptr) {
    // The dialog has asked before replacing a file.
    webkit_download_set_allow_overwrite(request->download, TRUE);
    webkit_download_set_destination(request->download, path);
  } else {
    webkit_download_cancel(request->download);
  }
  g_free(path);
  if (file != nullptr) g_object_unref(file);
  g_object_unref(request->download);
  g_object_unref(request->dialog);
  delete request;
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer window) {
  // Titled with the file's name: the page's language is not known here.
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      suggested, GTK_WINDOW(window), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), suggested);
  // The user's documents, not the folder the program happened to start in.
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  GFile* folder = g_file_new_for_path(documents != nullptr ? documents : g_get_home_dir());
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder, nullptr);
  g_object_unref(folder);
  auto* request = new SaveRequest{WEBKIT_DOWNLOAD(g_object_ref(download)), dialog};
  g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  // Answered later, from the dialog: the download waits for its destination.
  return TRUE;
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer window) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), window);
}

}  // namespace

void save_downloads_where_the_user_chooses(WebKitNetworkSession* session, GtkWindow* window) {
  g_signal_connect(session, "download-started", G_CALLBACK(on_download_started), window);
}

bool is_page_download(WebKitNavigationAction* action, const char* origin) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A blob's address carries the origin that made it: "blob:tallyforge://app/<uuid>".
  return uri != nullptr && g_str_has_prefix(uri, (std::string("blob:") + origin).c_str());
}

}  // namespace tallyforge
