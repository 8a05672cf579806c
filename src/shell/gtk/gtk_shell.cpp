// The desktop shell on Linux: a GTK 4 window with a WebKitGTK 6 web view.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <future>
#include <string>

#include "bridge/bridge_script.hpp"
#include "desktop_id.hpp"
#include "shell/gtk/downloads.hpp"
#include "shell/gtk/page_printing.hpp"
#include "shell/page_files.hpp"
#include "shell/shell.hpp"

namespace tallyforge {
namespace {

constexpr const char* kScheme = "tallyforge";
// The first address loaded too; its path "/" is served as index.html.
constexpr const char* kOrigin = "tallyforge://app/";
// The signal name in make_web_view spells this out again after "::". The two must stay equal, or
// the page's messages reach no handler.
constexpr const char* kMessageHandler = "tallyforge";

// Runs fn on the UI thread and waits for its answer.
template <typename Fn>
auto on_ui_thread(Fn fn) -> decltype(fn()) {
  using Result = decltype(fn());
  // Lives on the caller's stack. The caller stays in answer.get() below until fn has answered, so
  // the main loop is handed just a pointer to it.
  struct Job {
    Fn fn;
    std::promise<Result> done;
  };
  Job job{std::move(fn), {}};
  auto answer = job.done.get_future();
  // Runs the lambda at once when this thread owns the default main context or can acquire it, so a
  // call from the UI thread does not wait for itself. While the loop runs, a call from another
  // thread is queued on it.
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* j = static_cast<Job*>(data);
        // A void fn has no value to pass on; the promise is still set after fn has run, so that
        // the caller wakes when the work is done.
        if constexpr (std::is_void_v<Result>) {
          j->fn();
          j->done.set_value();
        } else {
          j->done.set_value(j->fn());
        }
        // One run only: a repeat would set the promise a second time, which throws.
        return G_SOURCE_REMOVE;
      },
      &job);
  return answer.get();
}

bool from_our_origin(const char* uri) { return uri != nullptr && g_str_has_prefix(uri, kOrigin); }

// Lets code on other threads switch full screen: each method goes through on_ui_thread and returns
// once the request is made, which may be before the window has changed.
class GtkWindowControl final : public WindowControl {
 public:
  explicit GtkWindowControl(GtkWindow* window) : window_(window) {
    // Follow changes that the window manager or the user make too.
    g_signal_connect(
        window, "notify::fullscreened", G_CALLBACK(+[](GObject* w, GParamSpec*, gpointer self) {
          static_cast<GtkWindowControl*>(self)->wanted_ = gtk_window_is_fullscreen(GTK_WINDOW(w));
        }),
        this);
  }

  // The state last asked for: the window manager confirms a change only later, and a
  // toggle right after a toggle must see the first one.
  bool is_fullscreen() override {
    return on_ui_thread([this] { return wanted_; });
  }
  void enter_fullscreen() override {
    on_ui_thread([this] {
      wanted_ = true;
      gtk_window_fullscreen(window_);
    });
  }
  void leave_fullscreen() override {
    on_ui_thread([this] {
      wanted_ = false;
      gtk_window_unfullscreen(window_);
    });
  }

 private:
  GtkWindow* window_;
  bool wanted_ = false;  // touched on the UI thread only
};

// Shared by the callbacks of the window and its view, which receive its address as their data. It
// is a local of GtkShell::run, so it lasts while the main loop runs. The pointers are plain ones:
// nothing is released through them.
struct ShellState {
  Bridge* bridge = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  GMainLoop* loop = nullptr;
  bool maximised = false;
  bool shown = false;
};

// Answers the web view's requests for the tallyforge scheme from the embedded files. Either way
// the request is finished before returning, with a stream or with an error.
void serve_page_file(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const auto file = find_page_file(path != nullptr ? path : "/");
  if (!file) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no page file at %s", path);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The bytes live in the executable for the whole run; no copy is needed.
  GInputStream* stream = g_memory_input_stream_new_from_data(
      file->bytes.data(), static_cast<gssize>(file->bytes.size()), nullptr);
  // Drops the parameter after the type: "text/html; charset=utf-8" becomes "text/html". Without a
  // semicolon find gives npos, and substr keeps the whole text.
  const std::string mime(file->mime_type.substr(0, file->mime_type.find(';')));
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(file->bytes.size()),
                                   mime.c_str());
  // The request holds a reference of its own for as long as it reads.
  g_object_unref(stream);
}

// Only our own page may leave the web view's current document, and a file the page made
// is saved as a download; everything else is refused.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves responses to WebKit's default. They must go before the cast below, because a
  // response decision is not a navigation decision.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Lets our own address through only as a navigation in place. A link to it that asks for a new
  // window falls through to the refusal at the end.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && from_our_origin(uri)) return FALSE;
  if (is_page_download(action, kOrigin)) {
    webkit_policy_decision_download(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A call waiting for its answer, which goes back to the page on the UI thread.
struct PendingReply {
  // Both pointers hold references of their own, because the answer may come after
  // on_script_message has returned. The idle function below gives them back.
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string envelope;
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  // The view's address is looked up anew for each message, so the check follows the document now
  // shown, not the one first loaded.
  if (!from_our_origin(webkit_web_view_get_uri(state->view)) || !jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "refused");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  const std::string message(text);
  g_free(text);
  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                                   {}};
  // The callback must be called exactly once: the idle function deletes pending, so a second call
  // would use freed memory, and without a call the page would wait for ever.
  state->bridge->answer(message, [pending](std::string envelope) {
    pending->envelope = std::move(envelope);
    // The reply and the script context belong to the UI thread. g_idle_add_once may be called from
    // another thread, so the callback just stores the text and leaves the rest to the main loop.
    g_idle_add_once(
        [](gpointer p) {
          auto* r = static_cast<PendingReply*>(p);
          JSCValue* answer = jsc_value_new_string(r->context, r->envelope.c_str());
          webkit_script_message_reply_return_value(r->reply, answer);
          g_object_unref(answer);
          webkit_script_message_reply_unref(r->reply);
          g_object_unref(r->context);
          delete r;
        },
        pending);
  });
  // Handled: WebKit waits for the reply, which pending keeps alive.
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  // The window stays hidden until the first load ends, and later loads must not maximise it or
  // take the focus again. A failed load also ends in WEBKIT_LOAD_FINISHED, so the window appears
  // then too.
  if (event != WEBKIT_LOAD_FINISHED || state->shown) return;
  state->shown = true;
  if (state->maximised) gtk_window_maximize(state->window);
  gtk_window_present(state->window);
  // A scanner types into whatever holds the keyboard focus: the page takes it at once,
  // so that the first scan needs no click before it.
  gtk_widget_grab_focus(GTK_WIDGET(state->view));
}

// Ctrl + mouse wheel zooms the page, as in a browser.
gboolean on_scroll(GtkEventControllerScroll* controller, double, double dy, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  const GdkModifierType mods =
      gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
  // FALSE passes the event on, and the page scrolls as usual; TRUE at the end consumes it, so that
  // zooming does not scroll as well.
  if ((mods & GDK_CONTROL_MASK) == 0 || dy == 0) return FALSE;
  // One step per event, whatever the size of dy: up from 1.0 gives 1.1, and down again gives 1.0.
  // Near the limit, a step up from 4.8 would give 5.28 and is held at 5.0.
  double zoom = webkit_web_view_get_zoom_level(state->view) * (dy < 0 ? 1.1 : 1 / 1.1);
  zoom = CLAMP(zoom, 0.3, 5.0);
  webkit_web_view_set_zoom_level(state->view, zoom);
  return TRUE;
}

// Needs state.window and state.bridge to be set already. state.view is filled by the caller from
// the result, so the callbacks connected here rely on nothing being loaded before that.
WebKitWebView* make_web_view(ShellState& state, const WindowOptions& options) {
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, kScheme, serve_page_file, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Has WebKit treat the page as a secure context, which some web features require; the next call
  // allows CORS requests to the scheme.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  WebKitNetworkSession* session =
      webkit_network_session_new(options.web_data_dir.c_str(), options.web_cache_dir.c_str());
  // The session can be set only while the view is being constructed, hence g_object_new with the
  // property. The view keeps its own reference, so ours is dropped below.
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, nullptr));
  save_downloads_where_the_user_chooses(session, state.window);
  g_object_unref(session);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

  // GdkRGBA counts from 0 to 1: 255 becomes 1.0, and 51 becomes 0.2.
  const GdkRGBA background{options.red / 255.0F, options.green / 255.0F, options.blue / 255.0F,
                           1.0F};
  webkit_web_view_set_background_color(view, &background);

  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler,
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::tallyforge",
                   G_CALLBACK(on_script_message), &state);
  const std::string script = bridge_script(state.bridge->table(), "webkit");
  // The script goes in before the page's own scripts run, so they find the bridge ready. This list
  // and the top-frame setting keep it out of other addresses and of embedded frames.
  const char* allow[] = {"tallyforge://app/*", nullptr};
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);

  print_pages_on_a4(view, state.window);
  g_signal_connect(view, "context-menu", G_CALLBACK(+[]() -> gboolean { return TRUE; }), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);

  GtkEventController* scroll =
      gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL);
  // In the capture phase the controller sees the wheel before the web view's own handling can take
  // it.
  gtk_event_controller_set_propagation_phase(scroll, GTK_PHASE_CAPTURE);
  g_signal_connect(scroll, "scroll", G_CALLBACK(on_scroll), &state);
  // The view takes over the controller, so it is not released here.
  gtk_widget_add_controller(GTK_WIDGET(view), scroll);
  return view;
}

// Colours the window behind the web view. The rule matches through the "tallyforge" class that run
// adds to the window.
void set_window_background(const WindowOptions& options) {
  // The longest text, with 255 three times, has 59 characters and its closing zero.
  char css[96];
  g_snprintf(css, sizeof css, "window.tallyforge { background-color: rgb(%d, %d, %d); }",
             options.red, options.green, options.blue);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                             GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

class GtkShell final : public Shell {
 public:
  std::string run(const WindowOptions& options, Bridge& bridge,
                  const std::function<void(WindowControl*)>& startup) override {
    // The desktop finds the program's entry and icon by this name: Wayland's app id and
    // X11's window class come from it.
    g_set_prgname(kDesktopId);
    // Unlike gtk_init, this returns when there is no display, so the caller gets a text to report.
    if (!gtk_init_check()) return "cannot open the display";
    ShellState state;
    state.bridge = &bridge;
    state.maximised = options.maximised;
    state.loop = g_main_loop_new(nullptr, FALSE);

    set_window_background(options);
    state.window = GTK_WINDOW(gtk_window_new());
    gtk_widget_add_css_class(GTK_WIDGET(state.window), "tallyforge");
    gtk_window_set_title(state.window, options.title.c_str());
    gtk_window_set_icon_name(state.window, kDesktopId);
    gtk_window_set_default_size(state.window, options.width, options.height);
    g_signal_connect(state.window, "close-request",
                     G_CALLBACK(+[](GtkWindow*, gpointer loop) -> gboolean {
                       g_main_loop_quit(static_cast<GMainLoop*>(loop));
                       // FALSE lets GTK go on and destroy the window; the loop ends once this
                       // handler has returned.
                       return FALSE;
                     }),
                     state.loop);

    // Comes after the window is made, because the save and print dialogs are tied to it.
    state.view = make_web_view(state, options);
    gtk_window_set_child(state.window, GTK_WIDGET(state.view));

    GtkWindowControl control(state.window);
    // Runs before the page is loaded, so the page cannot call the bridge until startup is done.
    // The control is a local: its pointer is good only until run returns.
    startup(&control);
    webkit_web_view_load_uri(state.view, kOrigin);
    g_main_loop_run(state.loop);
    // The closed window leaves the screen now, not when the process ends after the
    // closing backup.
    gdk_display_flush(gdk_display_get_default());
    return {};
  }
};

}  // namespace

std::unique_ptr<Shell> make_desktop_shell() { return std::make_unique<GtkShell>(); }

}  // namespace tallyforge
