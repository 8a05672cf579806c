#include "support/desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace tallyforge::testing {
namespace {

// The window's title as UTF-8 (_NET_WM_NAME): WM_NAME cannot hold an Arabic file name.
std::string utf8_title(Display* display, Window window) {
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count,
                         &left, &data) != Success ||
      data == nullptr) {
    return {};
  }
  std::string title(reinterpret_cast<const char*>(data), count);
  XFree(data);
  return title;
}

Window find_window(Display* display, Window root, const std::string& title) {
  if (utf8_title(display, root) == title) return root;
  char* name = nullptr;
  if (XFetchName(display, root, &name) != 0 && name != nullptr) {
    const bool match = title == name;
    XFree(name);
    if (match) return root;
  }
  Window parent = 0, unused = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, root, &unused, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count && found == 0; ++i)
      found = find_window(display, children[i], title);
    if (children != nullptr) XFree(children);
  }
  return found;
}

}  // namespace

Desktop::Desktop() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) throw std::runtime_error("no X display: run under xvfb-run");
}

Desktop::~Desktop() { XCloseDisplay(display_); }

Window Desktop::wait_for_window(const std::string& title, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const Window window = find_window(display_, DefaultRootWindow(display_), title);
    if (window != 0 || std::chrono::steady_clock::now() > deadline) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::string Desktop::class_name(Window window) {
  XClassHint hint{};
  if (XGetClassHint(display_, window, &hint) == 0) return {};
  std::string name = hint.res_name != nullptr ? hint.res_name : "";
  XFree(hint.res_name);
  XFree(hint.res_class);
  return name;
}

bool Desktop::has_icon(Window window) {
  // The width and height of the first image are enough to tell.
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status =
      XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_ICON", False), 0, 2,
                         False, XA_CARDINAL, &type, &format, &items, &after, &data);
  if (data != nullptr) XFree(data);
  return status == Success && items == 2;
}

void Desktop::ask_to_close(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The web view draws through GL, so the window's own pixels are not readable; the
// screen's are. Cuts the window's rectangle out of the root window.
Surface capture(Display* display_, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0)
    throw std::runtime_error("the window is gone");
  const Window root = DefaultRootWindow(display_);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child);
  XWindowAttributes screen{};
  XGetWindowAttributes(display_, root, &screen);
  cairo_surface_t* source =
      cairo_xlib_surface_create(display_, root, screen.visual, screen.width, screen.height);
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, source, -x, -y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(source);
  cairo_surface_flush(image);
  return Surface(image);
}

}  // namespace

std::vector<std::uint32_t> Desktop::pixels(Window window) {
  const Surface image = capture(display_, window);
  const auto* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  const int width = cairo_image_surface_get_width(image.get());
  const int height = cairo_image_surface_get_height(image.get());
  std::vector<std::uint32_t> result;
  result.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(data + row * stride);
    for (int col = 0; col < width; ++col) result.push_back(line[col] & 0xffffffU);
  }
  return result;
}

bool Desktop::wait_until_painted(Window window, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto now = pixels(window);
    if (std::ranges::any_of(now, [&](std::uint32_t p) { return p != now.front(); })) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

bool Desktop::wait_for_change(Window window, const std::vector<std::uint32_t>& before,
                              std::chrono::milliseconds limit) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + limit;
  auto last = before;
  auto still_since = clock::now();
  while (clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    auto now = pixels(window);
    if (now != last) {
      last = std::move(now);
      still_since = clock::now();
    } else if (last != before && clock::now() - still_since > std::chrono::milliseconds(1500)) {
      return true;
    }
  }
  return false;
}

void Desktop::save_screenshot(Window window, const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  const Surface image = capture(display_, window);
  const cairo_status_t status = cairo_surface_write_to_png(image.get(), file.c_str());
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("screenshot failed: ") + cairo_status_to_string(status));
}

int xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()); }

}  // namespace tallyforge::testing
