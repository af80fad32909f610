/*
 * Drives the X server's pointer and keyboard through XTest on GDK's own connection. The
 * constructor keeps the connection only when the display is X11 and offers XTest, so every later
 * call returns false when it was refused. move turns a point of a widget's window into root device
 * pixels before faking the motion; button and strike fake presses and releases. Each call flushes,
 * so the server gets the events at once rather than when GDK next writes.
 */
#include "x_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <vector>

#include "x_test.h"

namespace zelkor::window_runner {
namespace {

Display* x_display(void* display) { return static_cast<Display*>(display); }

}  // namespace

XInput::XInput(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  if (!has_xtest(x)) return;
  display_ = x;
}

bool XInput::move(GtkWidget* widget, double x, double y) {
  if (display_ == nullptr || widget == nullptr) return false;
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr) return false;
  const RootPoint at = root_point(window, x, y);
  // Screen -1 is the pointer's current screen; CurrentTime makes the server deliver the event
  // without delay.
  XTestFakeMotionEvent(x_display(display_), -1, at.x, at.y, CurrentTime);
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
  std::vector<unsigned> codes;
  std::size_t at = 0;
  while (at <= name.size()) {
    // Searching from at + 1 keeps a '+' that begins a part as the key itself: "Shift_L+Tab" splits
    // at 7 into "Shift_L", then "Tab" runs to the end and at becomes 12, past the size of 11.
    auto end = name.find('+', at + 1);  // a lone "+" is the plus key
    if (end == std::string::npos) end = name.size();
    const unsigned code = key_code(x, name.substr(at, end - at));
    // An unknown part fails the stroke before any event is sent, so no key is left held down.
    if (code == 0) return false;
    codes.push_back(code);
    at = end + 1;
  }
  for (const unsigned code : codes) XTestFakeKeyEvent(x, code, True, CurrentTime);
  // Released in reverse order, so a modifier such as Shift_L is still down when Tab goes up.
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    XTestFakeKeyEvent(x, *code, False, CurrentTime);
  }
  XFlush(x);
  return true;
}

}  // namespace zelkor::window_runner
