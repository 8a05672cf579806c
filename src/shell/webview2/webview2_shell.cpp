// The desktop shell on Windows: a Win32 window hosting a WebView2 web view.

#include <windows.h>
// shlwapi.h builds on windows.h.
#include <shlwapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/bridge_script.hpp"
#include "platform/running_window.hpp"
#include "platform/wide_text.hpp"
#include "shell/page_files.hpp"
#include "shell/shell.hpp"
#include "shell/webview2/com_callback.hpp"
#include "shell/webview2/com_ptr.hpp"
#include "shell/webview2/resource_ids.h"
#include "shell/webview2/runtime.hpp"
#include "shell/webview2/ui_queue.hpp"
#include "shell/webview2/webview2_interfaces.hpp"
#include "shell/webview2/win32_window_control.hpp"

namespace tallyforge {
namespace {

using namespace webview2;
using platform::to_utf8;
using platform::to_wide;

// The page is served by the shell itself at this origin; nothing goes to the network.
constexpr std::wstring_view kOrigin = L"https://tallyforge.localhost/";
// The trailing star makes the filter match every path under the origin; add_handlers registers it.
constexpr const wchar_t* kOriginFilter = L"https://tallyforge.localhost/*";
constexpr const wchar_t* kWindowClass = platform::kMainWindowClass;

// The origin's closing slash matters here: without it, a longer host name that merely begins the
// same would match too.
bool from_our_origin(std::wstring_view uri) { return uri.starts_with(kOrigin); }

// What one run shares with its callbacks. It lives on run's stack and the callbacks hold it by
// reference, so it may be touched only on the UI thread and only until run returns.
struct ShellState {
  const WindowOptions* options = nullptr;
  Bridge* bridge = nullptr;
  // Shared with the bridge's workers, which may answer after the window is gone.
  std::shared_ptr<UiQueue> queue = std::make_shared<UiQueue>();
  HWND window = nullptr;
  Win32WindowControl* control = nullptr;
  // Set once the runtime has started; serve_page_file needs it later to build its responses.
  ComPtr<ICoreWebView2Environment> environment;
  // Empty until on_controller_created, while window messages arrive earlier: the window
  // procedure's uses test it first.
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
  bool shown = false;
  // Stays empty unless fail sets it; run returns it as its result.
  std::string error;
};

// Holds COM for the calling thread as a single-threaded apartment, which WebView2 requires of its
// UI thread. Copying is deleted because each copy would uninitialize once more.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    // S_FALSE, COM being already initialized on this thread, counts as success and must be
    // balanced too. A failed start must not be.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  [[nodiscard]] bool ready() const { return SUCCEEDED(result_); }

 private:
  HRESULT result_;
};

// Words an error for fail and for run's result: "open the window" with access denied gives "cannot
// open the window (0x80070005)". The code takes ten characters and the terminator, which fits the
// buffer.
std::string failure(const char* what, HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return std::string("cannot ") + what + " (" + code + ")";
}

// Ends the run with an error. With no console on Windows, the user learns of it here.
void fail(ShellState& state, std::string error) {
  state.error = std::move(error);
  const std::wstring text = to_wide("The window cannot start: " + state.error + ".");
  MessageBoxW(state.window, text.c_str(), to_wide(state.options->title).c_str(), MB_ICONERROR);
  // Sends WM_DESTROY, which posts the quit message: the loop in run ends and the stored error is
  // returned.
  DestroyWindow(state.window);
}

// Answers a request from the files that find_page_file knows. Returning early sets no response.
void serve_page_file(ShellState& state, ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  CoTaskText uri;
  if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(uri.put())) ||
      !from_our_origin(uri.view())) {
    return;
  }
  // Starts one character before the origin's end, so the path keeps its leading slash: the origin
  // followed by "index.html" becomes "/index.html".
  const auto file = find_page_file(to_utf8(uri.view().substr(kOrigin.size() - 1)));
  ComPtr<IStream> content;
  std::wstring headers;
  if (file) {
    // SHCreateMemStream copies the bytes and returns a stream whose one reference already belongs
    // to the caller, hence adopt and not retain.
    content = ComPtr<IStream>::adopt(SHCreateMemStream(
        reinterpret_cast<const BYTE*>(file->bytes.data()), static_cast<UINT>(file->bytes.size())));
    headers = L"Content-Type: " + to_wide(file->mime_type);
  }
  // With no file, content is null and headers are empty, which makes a 404 without a body.
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (SUCCEEDED(state.environment->CreateWebResourceResponse(content.get(), file ? 200 : 404,
                                                             file ? L"OK" : L"Not Found",
                                                             headers.c_str(), response.put()))) {
    args->put_Response(response.get());
  }
}

// A call from the page, {id, operation, arguments}: its answer repeats the id.
void on_web_message(ShellState& state, ICoreWebView2WebMessageReceivedEventArgs* args) {
  CoTaskText source;
  CoTaskText text;
  // The sender's address is tested before the text is read. A message that is not a string fails
  // the last call and gets no answer.
  if (FAILED(args->get_Source(source.put())) || !from_our_origin(source.view()) ||
      FAILED(args->TryGetWebMessageAsString(text.put()))) {
    return;
  }
  // The answer may come on a worker thread, so it only posts a job. The lambda owns a share of the
  // queue, which can therefore still refuse the job after run has returned; state is used inside
  // the job alone, on the UI thread.
  state.bridge->answer(to_utf8(text.view()), [&state, queue = state.queue](std::string envelope) {
    queue->post([&state, envelope = std::move(envelope)] {
      if (state.view) {
        state.view->PostWebMessageAsString(to_wide(envelope).c_str());
      }
    });
  });
}

// Gives the web view the whole client area. Called on each WM_SIZE and once when the controller
// arrives, since sizes sent before that had no view to go to.
void fit_to_window(ShellState& state) {
  RECT bounds{};
  GetClientRect(state.window, &bounds);
  if (state.controller) state.controller->put_Bounds(bounds);
}

void show_when_loaded(ShellState& state) {
  // NavigationCompleted comes after each navigation, but the window is shown and brought forward
  // only the first time.
  if (state.shown) return;
  state.shown = true;
  state.control->show(state.options->maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  SetForegroundWindow(state.window);
  // A scanner types into whatever holds the keyboard focus: the page takes it at once,
  // so that the first scan needs no click before it.
  state.controller->MoveFocus(MoveFocusReason::programmatic);
}

// If the settings cannot be had, the web view keeps its defaults and the start goes on.
void configure(ICoreWebView2* view) {
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(view->get_Settings(settings.put()))) return;
  settings->put_AreDefaultContextMenusEnabled(FALSE);
  settings->put_AreDevToolsEnabled(FALSE);
  settings->put_IsStatusBarEnabled(FALSE);
  settings->put_IsZoomControlEnabled(TRUE);
  // This switch belongs to a later interface, so it is asked for separately and skipped where it
  // is not offered. Off, it stops browser keys such as F5 for reloading and Ctrl+P for printing.
  if (const auto keys = settings.as<ICoreWebView2Settings3>()) {
    keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
  }
}

// Must run before open_page, so that the first navigation already finds its handlers. The tokens
// are not kept, as no handler is removed before the view closes.
void add_handlers(ShellState& state) {
  EventToken token{};
  ICoreWebView2& view = *state.view.get();
  // Only our own page may be shown; links elsewhere and new windows are refused.
  view.add_NavigationStarting(
      make_callback<ICoreWebView2NavigationStartingEventHandler>(
          [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            CoTaskText uri;
            // An address that cannot be read is cancelled like a foreign one.
            if (FAILED(args->get_Uri(uri.put())) || !from_our_origin(uri.view())) {
              args->put_Cancel(TRUE);
            }
            return S_OK;
          })
          .get(),
      &token);
  // Marked as handled with no window supplied, the request opens nothing.
  view.add_NewWindowRequested(
      make_callback<ICoreWebView2NewWindowRequestedEventHandler>(
          [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            return args->put_Handled(TRUE);
          })
          .get(),
      &token);
  view.add_NavigationCompleted(
      make_callback<ICoreWebView2NavigationCompletedEventHandler>(
          [&state](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
            // Completion is taken as it comes, without asking whether the load succeeded, so the
            // window appears in either case.
            show_when_loaded(state);
            return S_OK;
          })
          .get(),
      &token);
  view.add_WebResourceRequested(
      make_callback<ICoreWebView2WebResourceRequestedEventHandler>(
          [&state](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            serve_page_file(state, args);
            return S_OK;
          })
          .get(),
      &token);
  // WebResourceRequested is raised only for addresses that match a filter; without this line
  // serve_page_file would not be called.
  view.AddWebResourceRequestedFilter(kOriginFilter, WebResourceContext::all);
  view.add_WebMessageReceived(
      make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
          [&state](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
            on_web_message(state, args);
            return S_OK;
          })
          .get(),
      &token);
}

// The bridge goes in before the first document, so the page is opened only once the
// web view has taken it.
void open_page(ShellState& state) {
  const std::wstring script = to_wide(bridge_script(state.bridge->table(), "webview2"));
  const HRESULT added = state.view->AddScriptToExecuteOnDocumentCreated(
      script.c_str(),
      make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
          [&state](HRESULT result, LPCWSTR) {
            if (FAILED(result)) {
              fail(state, failure("add the bridge to the page", result));
            } else {
              // Navigate wants a null-terminated string, which a string_view does not promise,
              // hence the copy.
              state.view->Navigate(std::wstring(kOrigin).c_str());
            }
            return S_OK;
          })
          .get());
  // The call can fail at once, here, or later through its handler's result above; both end in
  // fail.
  if (FAILED(added)) fail(state, failure("add the bridge to the page", added));
}

// Last asynchronous step before the page. Settings, size and handlers are put in place first, and
// open_page comes last because it leads to the navigation that relies on them.
void on_controller_created(ShellState& state, HRESULT result, ICoreWebView2Controller* controller) {
  if (FAILED(result) || controller == nullptr) {
    fail(state, failure("create the web view", result));
    return;
  }
  // The controller is only lent for the length of the callback: retain takes a reference of our
  // own.
  state.controller = ComPtr<ICoreWebView2Controller>::retain(controller);
  if (const HRESULT reached = controller->get_CoreWebView2(state.view.put()); FAILED(reached)) {
    fail(state, failure("reach the web view", reached));
    return;
  }
  if (const auto colored = state.controller.as<ICoreWebView2Controller2>()) {
    const WindowOptions& options = *state.options;
    // The same colour as the window's background brush, fully opaque (255), so that no other
    // colour shows before the page paints.
    colored->put_DefaultBackgroundColor(Color{255, options.red, options.green, options.blue});
  }
  configure(state.view.get());
  fit_to_window(state);
  add_handlers(state);
  open_page(state);
}

// Second link of the start: run asks for the environment, this asks for the controller, and
// on_controller_created goes on from there.
void on_environment_created(ShellState& state, HRESULT result,
                            ICoreWebView2Environment* environment) {
  if (FAILED(result) || environment == nullptr) {
    fail(state, failure("start the WebView2 runtime", result));
    return;
  }
  state.environment = ComPtr<ICoreWebView2Environment>::retain(environment);
  const HRESULT started = environment->CreateCoreWebView2Controller(
      state.window, make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                        [&state](HRESULT created, ICoreWebView2Controller* controller) {
                          on_controller_created(state, created, controller);
                          return S_OK;
                        })
                        .get());
  if (FAILED(started)) fail(state, failure("create the web view", started));
}

// Finds the ShellState through the window's user data, as a window procedure is a plain function
// and can capture nothing.
LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    // lpCreateParams is the &state that create_window passes as its last argument. The message
    // still goes on to DefWindowProcW, whose answer lets the creation continue.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* state = reinterpret_cast<ShellState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE, when no state is stored
  // yet.
  if (state == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case UiQueue::kRunQueued:
      state->queue->run_queued();
      return 0;
    case WM_SIZE:
      fit_to_window(*state);
      return 0;
    case WM_MOVE:
      // Lets the web view place its pop-ups (a select's list) where the window now is.
      if (state->controller) state->controller->NotifyParentWindowPositionChanged();
      break;
    case WM_SETFOCUS:
      // The frame window has no use for the keyboard: focus returning to it, as after Alt+Tab, is
      // passed on to the page.
      if (state->controller) state->controller->MoveFocus(MoveFocusReason::programmatic);
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      // Takes the rectangle that Windows suggests for the new scale. The change of size brings a
      // WM_SIZE, which refits the web view.
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DESTROY:
      // Makes GetMessageW return 0 in run, which ends the message loop.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Hidden at first, centred on the main monitor's work area at the options' size.
HWND create_window(ShellState& state) {
  const WindowOptions& options = *state.options;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  // The executable's own icon (packaging/windows/tallyforge.rc.in): the large one for
  // Alt+Tab and the taskbar, the small one drawn at its own size for the title bar.
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(TALLYFORGE_ICON));
  window_class.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(TALLYFORGE_ICON), IMAGE_ICON,
                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // Fills the window until the web view draws over it.
  window_class.hbrBackground = CreateSolidBrush(RGB(options.red, options.green, options.blue));
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);

  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The options give sizes for 96 dpi: a width of 1200 at 144 dpi becomes 1200 * 144 / 96 = 1800
  // pixels.
  const int dpi = static_cast<int>(GetDpiForSystem());
  const int width = MulDiv(options.width, dpi, USER_DEFAULT_SCREEN_DPI);
  const int height = MulDiv(options.height, dpi, USER_DEFAULT_SCREEN_DPI);
  // Half of the space left over goes before the window: in a work area 1920 wide starting at 0, a
  // width of 1200 begins at 360. No WS_VISIBLE is given; show_when_loaded shows the window.
  return CreateWindowExW(0, kWindowClass, to_wide(options.title).c_str(), WS_OVERLAPPEDWINDOW,
                         work.left + (work.right - work.left - width) / 2,
                         work.top + (work.bottom - work.top - height) / 2, width, height, nullptr,
                         nullptr, instance, &state);
}

// Runs the whole life of the window on the calling thread, which becomes the UI thread. It returns
// an empty text after a normal close, otherwise the error.
class WebView2Shell final : public Shell {
 public:
  std::string run(const WindowOptions& options, Bridge& bridge,
                  const std::function<void(WindowControl*)>& startup) override {
    // Sharp text on scaled displays: the window works in real pixels.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // Declared before state, so it is destroyed after it: the COM pointers in state are released
    // while COM is still up.
    const ComApartment apartment;
    if (!apartment.ready()) return "cannot start COM";
    const auto runtime = find_runtime();
    if (!runtime || !is_supported(runtime->version)) {
      return refuse_runtime(runtime, to_wide(options.title));
    }

    ShellState state;
    state.options = &options;
    state.bridge = &bridge;
    state.window = create_window(state);
    if (state.window == nullptr)
      return failure("open the window", HRESULT_FROM_WIN32(GetLastError()));
    // Must come before startup: until the queue knows this thread, a call made from it would post
    // a job and wait for itself forever.
    state.queue->attach(state.window);
    Win32WindowControl control(state.window, *state.queue);
    state.control = &control;
    // The window is still hidden, so a wish for fullscreen made here is only remembered until
    // show.
    startup(&control);

    const HRESULT started = create_environment(
        *runtime, options.web_data_dir,
        make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            [&state](HRESULT result, ICoreWebView2Environment* environment) {
              on_environment_created(state, result, environment);
              return S_OK;
            })
            .get());
    // A failure at once destroys the window before the loop begins; the quit message is then
    // already waiting, and the loop ends on its first read.
    if (FAILED(started)) fail(state, failure("start the WebView2 runtime", started));

    MSG message;
    // Greater than zero, because GetMessageW returns 0 for the quit message and -1 for an error.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // From here on late answers are refused, and a worker waiting in UiQueue::call is released by
    // std::future_error instead of waiting for a loop that has ended.
    state.queue->close();
    // Closed while state is alive, since the view's handlers refer to it.
    if (state.controller) state.controller->Close();
    return state.error;
  }
};

}  // namespace

std::unique_ptr<Shell> make_desktop_shell() { return std::make_unique<WebView2Shell>(); }

}  // namespace tallyforge
