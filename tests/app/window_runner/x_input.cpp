#include "x_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <cmath>
#include <vector>

namespace zelkor::window_runner {
namespace {

Display* x_display(void* display) { return static_cast<Display*>(display); }

}  // namespace

XInput::XInput(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(x, &event_base, &error_base, &major, &minor)) return;
  display_ = x;
}

bool XInput::move(GtkWidget* widget, double x, double y) {
  if (display_ == nullptr || widget == nullptr) return false;
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr) return false;
  gint left = 0;
  gint top = 0;
  gdk_window_get_origin(window, &left, &top);
  // The server counts in device pixels.
  const int scale = gdk_window_get_scale_factor(window);
  const auto root_x = static_cast<int>(std::lround((left + x) * scale));
  const auto root_y = static_cast<int>(std::lround((top + y) * scale));
  XTestFakeMotionEvent(x_display(display_), -1, root_x, root_y, CurrentTime);
  XFlush(x_display(display_));
  return true;
}

bool XInput::button(bool down) {
  if (display_ == nullptr) return false;
  XTestFakeButtonEvent(x_display(display_), 1, down ? True : False, CurrentTime);
  XFlush(x_display(display_));
  return true;
}

bool XInput::strike(const std::string& name) {
  if (display_ == nullptr) return false;
  Display* x = x_display(display_);
  // "Shift_L+Tab": the keys before the last are held down while it is struck.
  std::vector<KeyCode> codes;
  std::size_t at = 0;
  while (at <= name.size()) {
    auto end = name.find('+', at + 1);  // a lone "+" is the plus key
    if (end == std::string::npos) end = name.size();
    const KeySym symbol = XStringToKeysym(name.substr(at, end - at).c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(x, symbol);
    if (code == 0) return false;
    codes.push_back(code);
    at = end + 1;
  }
  for (const KeyCode code : codes) XTestFakeKeyEvent(x, code, True, CurrentTime);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    XTestFakeKeyEvent(x, *code, False, CurrentTime);
  }
  XFlush(x);
  return true;
}

}  // namespace zelkor::window_runner
