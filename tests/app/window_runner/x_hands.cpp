#include "x_hands.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include "x_test.h"

namespace zelkor::window_runner {

XHands::~XHands() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

std::string XHands::play(GtkWidget* view, const std::vector<HandEvent>& events) {
  GdkDisplay* gdk_display = gtk_widget_get_display(view);
  if (!GDK_IS_X11_DISPLAY(gdk_display)) return "the window is not on an X display";
  if (display_ == nullptr) {
    display_ = XOpenDisplay(gdk_display_get_name(gdk_display));
    if (display_ == nullptr) return "no connection of its own to the X display";
    if (!has_xtest(display_)) {
      XCloseDisplay(display_);
      display_ = nullptr;
      return "the X server has no XTest extension";
    }
  }
  // Every key is looked up before anything is queued: a flow gets all its events or none.
  std::vector<KeyStroke> strokes;
  for (const HandEvent& event : events) {
    if (event.kind == HandEvent::Kind::remap && remap_code_ == 0) {
      // Bound at once, so that no key of these events is given the same spare key.
      remap_code_ = spare_key_code(display_);
      if (remap_code_ == 0) return "the keyboard has no spare key to map";
      KeySym symbols[] = {XK_F21, XK_F21};
      XChangeKeyboardMapping(display_, static_cast<int>(remap_code_), 2, symbols, 1);
      XSync(display_, False);
    }
    if (event.kind != HandEvent::Kind::key) {
      strokes.push_back({});
      continue;
    }
    const KeyStroke stroke = key_stroke(display_, event.key);
    if (stroke.code == 0) return "the keyboard has no key " + event.key;
    strokes.push_back(stroke);
  }
  const unsigned shift = key_code(display_, "Shift_L");
  // The keyboard's focus on the toplevel, as a click on its title would give it, and the view as
  // the toplevel's own focus, so that keys reach the page.
  GtkWidget* toplevel = gtk_widget_get_toplevel(view);
  gtk_widget_grab_focus(view);
  XSetInputFocus(display_, GDK_WINDOW_XID(gtk_widget_get_window(toplevel)), RevertToParent,
                 CurrentTime);
  GdkWindow* view_window = gtk_widget_get_window(view);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const HandEvent& event = events[i];
    if (event.kind == HandEvent::Kind::key) {
      // A capital letter: Shift is held around the key, as a hand holds it.
      const bool shifted = strokes[i].shifted && shift != 0;
      if (shifted) XTestFakeKeyEvent(display_, shift, True, event.after_ms);
      XTestFakeKeyEvent(display_, strokes[i].code, True, shifted ? 0 : event.after_ms);
      XTestFakeKeyEvent(display_, strokes[i].code, False, 0);
      if (shifted) XTestFakeKeyEvent(display_, shift, False, 0);
    } else if (event.kind == HandEvent::Kind::up) {
      XTestFakeButtonEvent(display_, event.button, False, event.after_ms);
    } else if (event.kind == HandEvent::Kind::remap) {
      // The server keeps this connection's requests behind its delays: the mapping changes here,
      // between the events before and after it, as a scanner plugged in would change it.
      XTestFakeRelativeMotionEvent(display_, 0, 0, event.after_ms);
      remapped_ = !remapped_;
      const KeySym symbol = remapped_ ? XK_F20 : XK_F21;
      KeySym symbols[] = {symbol, symbol};
      XChangeKeyboardMapping(display_, static_cast<int>(remap_code_), 2, symbols, 1);
    } else {
      const RootPoint at = root_point(view_window, event.x, event.y);
      XTestFakeMotionEvent(display_, -1, at.x, at.y, event.after_ms);
      if (event.kind != HandEvent::Kind::move)
        XTestFakeButtonEvent(display_, event.button, True, 0);
      if (event.kind == HandEvent::Kind::click)
        XTestFakeButtonEvent(display_, event.button, False, 0);
    }
  }
  XFlush(display_);
  return {};
}

}  // namespace zelkor::window_runner
