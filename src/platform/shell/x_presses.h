// XPresses: the presses of the mouse as the X server makes them, before any window is given one.
// A window manager that holds a press made over a window it manages (to give that window the
// focus first) lets the X server deliver the keyboard's later events meanwhile; the window learns
// here that a press is on its way (input_line.h). The X server's raw button events, asked of the
// root window through XInput 2, come to the toolkit's own connection at the moment each press is
// made, in line with the keys it delivers; a press is told only when the pointer is over the
// window then (the topmost window under it, found from the root down), and the release of any
// button is told as it comes: the X server gives it on only after the press before it.
//
// Ownership: the window's input owns one; the filter on the toolkit's events goes with it.
// Thread contract: main thread only (the toolkit's event filter calls the listener).
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace zelkor {

class XPresses {
 public:
  struct Listener {
    // The window the presses are watched for (the toplevel's own); none while it has none.
    std::function<GdkWindow*()> window;
    // A press of `button` made at `time` (the X server's clock) with the pointer over the window.
    std::function<void(std::uint32_t time, unsigned button)> pressed;
    // The release of a button made at `time` has come to the toolkit.
    std::function<void(std::uint32_t time)> released;
  };

  // None when `display` is not an X display or its server has no XInput 2.1: nothing is told.
  static std::unique_ptr<XPresses> watch(GdkDisplay* display, Listener listener);

  XPresses(const XPresses&) = delete;
  XPresses& operator=(const XPresses&) = delete;
  ~XPresses();

 private:
  XPresses(GdkDisplay* display, int opcode, Listener listener);
  static GdkFilterReturn filter(GdkXEvent* event, GdkEvent*, gpointer data);
  bool over_window() const;

  GdkDisplay* display_;
  int opcode_;  // the XInput extension's major opcode
  Listener listener_;
};

}  // namespace zelkor
