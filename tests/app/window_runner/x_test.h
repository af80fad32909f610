// The steps the runner's two ways of driving the X server's keyboard and mouse share (XInput on
// GDK's own connection, XHands on a connection of its own): whether the server has its test
// extension (XTest), a key's code by its X key name, and a place in a window as the server counts
// it. Free functions over a connection the caller owns.
// Thread contract: as the connection given (GDK's: main thread only).
#pragma once

#include <gtk/gtk.h>

#include <string>

struct _XDisplay;

namespace zelkor::window_runner {

// Whether the X server behind `display` takes fake input through XTest.
bool has_xtest(_XDisplay* display);

// The code of the key named by its X key name ("Return", "1", "Tab"); 0 when the name is unknown
// or the keyboard has no such key.
unsigned key_code(_XDisplay* display, const std::string& name);

// The highest key code that carries no symbol at all; 0 when none is spare.
unsigned spare_key_code(_XDisplay* display);

// How a key is struck: its code, and whether Shift is held for it (a capital letter). A symbol the
// keyboard lacks (a Persian letter by its Unicode name, "U0646") is first given a spare key of the
// keyboard, as a Persian layout would have it; the toolkit reads the keyboard's map anew before
// the key's first event. A code of 0 when the name is unknown or no key is spare.
struct KeyStroke {
  unsigned code = 0;
  bool shifted = false;
};
KeyStroke key_stroke(_XDisplay* display, const std::string& name);

// A place on the X server's root window, in its device pixels.
struct RootPoint {
  int x = 0;
  int y = 0;
};

// (x, y) in `window`'s own pixels, as the server counts: from the root's origin, in device pixels.
RootPoint root_point(GdkWindow* window, double x, double y);

}  // namespace zelkor::window_runner
