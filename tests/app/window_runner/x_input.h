// XInput: the keyboard and mouse of the X server the window is shown on, driven through its test
// extension (XTest). An event made so is the server's own: it goes through the server's grabs,
// the window manager's frame and focus, and the client's event queue with its motion compression,
// as a hand's would; only what the hand does is made here.
// Ownership: holds the display's connection by pointer (GDK's own, alive while the window is).
// Thread contract: main thread only, as every use of GDK's connection.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace zelkor::window_runner {

class XInput {
 public:
  // None usable when the display is not an X one or has no test extension (available() false).
  explicit XInput(GdkDisplay* display);

  bool available() const { return display_ != nullptr; }
  // The pointer put at (x, y) of `widget`'s window, in its pixels, as the mouse moves it there.
  bool move(GtkWidget* widget, double x, double y);
  // The first button pressed (down) or released where the pointer is.
  bool button(bool down);
  // A press and release of the key named by its X key name ("Return", "1", "Tab"); the keys
  // named before it with "+" ("Shift_L+Tab") are held down meanwhile.
  bool strike(const std::string& name);

 private:
  void* display_ = nullptr;  // the X connection (Display*), kept untyped to keep Xlib out here
};

}  // namespace zelkor::window_runner
