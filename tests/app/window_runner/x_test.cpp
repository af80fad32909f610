#include "x_test.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cmath>

namespace zelkor::window_runner {

bool has_xtest(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  return XTestQueryExtension(display, &event_base, &error_base, &major, &minor);
}

unsigned key_code(Display* display, const std::string& name) {
  const KeySym symbol = XStringToKeysym(name.c_str());
  return symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
}

RootPoint root_point(GdkWindow* window, double x, double y) {
  gint left = 0;
  gint top = 0;
  gdk_window_get_origin(window, &left, &top);
  // The server counts in device pixels.
  const int scale = gdk_window_get_scale_factor(window);
  return {static_cast<int>(std::lround((left + x) * scale)),
          static_cast<int>(std::lround((top + y) * scale))};
}

}  // namespace zelkor::window_runner
