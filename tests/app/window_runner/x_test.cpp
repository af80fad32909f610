/*
 * Helpers shared by XInput and XHands over a connection the caller owns: detecting XTest, a key
 * name's code, the highest code with no symbols, and a point of a window in root device pixels.
 * key_stroke may bind a missing symbol to a spare code, which changes the server's keyboard
 * mapping for every client and lasts after the call.
 */
#include "x_test.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cmath>

namespace zelkor::window_runner {

bool has_xtest(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  // Only the extension's presence is used; the bases and version are dropped.
  return XTestQueryExtension(display, &event_base, &error_base, &major, &minor);
}

unsigned key_code(Display* display, const std::string& name) {
  const KeySym symbol = XStringToKeysym(name.c_str());
  // Both an unknown name and a symbol no key carries give 0.
  return symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
}

unsigned spare_key_code(Display* display) {
  int low = 0;
  int high = 0;
  XDisplayKeycodes(display, &low, &high);
  int per_code = 0;
  // One row of per_code symbols for each code from low to high; a row's symbols are found at (code
  // - low) * per_code.
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &per_code);
  if (map == nullptr) return 0;
  unsigned spare = 0;
  // Scans down from the highest code and stops at the first whose every level is NoSymbol.
  for (int code = high; code >= low && spare == 0; --code) {
    bool empty = true;
    for (int level = 0; level < per_code; ++level) {
      if (map[(code - low) * per_code + level] != NoSymbol) empty = false;
    }
    if (empty) spare = static_cast<unsigned>(code);
  }
  XFree(map);
  return spare;
}

namespace {

// A key code that carries no symbol at all, given `symbol`; 0 when none is spare.
unsigned bind_spare_key(Display* display, KeySym symbol) {
  const unsigned spare = spare_key_code(display);
  if (spare == 0) return 0;
  // The symbol sits at both levels, so a held Shift still yields it; the XSync waits until the
  // server has the new mapping before a key is faked.
  KeySym symbols[] = {symbol, symbol};
  XChangeKeyboardMapping(display, static_cast<int>(spare), 2, symbols, 1);
  XSync(display, False);
  return spare;
}

}  // namespace

KeyStroke key_stroke(Display* display, const std::string& name) {
  const KeySym symbol = XStringToKeysym(name.c_str());
  if (symbol == NoSymbol) return {};
  unsigned code = XKeysymToKeycode(display, symbol);
  if (code == 0) code = bind_spare_key(display, symbol);
  if (code == 0) return {};
  const auto at_level = [&](unsigned level) {
    return XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, level);
  };
  // Shifted when level 0 lacks the symbol and level 1 has it, as "H" on the "h" key; a spare-bound
  // key has it at level 0, so it is not shifted.
  return {code, at_level(0) != symbol && at_level(1) == symbol};
}

RootPoint root_point(GdkWindow* window, double x, double y) {
  gint left = 0;
  gint top = 0;
  gdk_window_get_origin(window, &left, &top);
  // The server counts in device pixels.
  const int scale = gdk_window_get_scale_factor(window);
  // Origin (100, 50), point (10.4, 20), scale 2: (110.4 * 2, 70 * 2) rounds to (221, 140).
  return {static_cast<int>(std::lround((left + x) * scale)),
          static_cast<int>(std::lround((top + y) * scale))};
}

}  // namespace zelkor::window_runner
