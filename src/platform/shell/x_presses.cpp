#include "platform/shell/x_presses.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include <utility>

namespace zelkor {

std::unique_ptr<XPresses> XPresses::watch(GdkDisplay* display, Listener listener) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  int opcode = 0;
  int first_event = 0;
  int first_error = 0;
  if (!XQueryExtension(x, "XInputExtension", &opcode, &first_event, &first_error)) return nullptr;
  // The toolkit has asked for its own version already; a lower one asked again is refused.
  // Raw events reach a client that is not grabbing only from version 2.1 on.
  int major = 2;
  int minor = 2;
  gdk_x11_display_error_trap_push(display);
  const Status asked = XIQueryVersion(x, &major, &minor);
  const int refused = gdk_x11_display_error_trap_pop(display);
  if (refused == 0 && (asked != Success || major < 2 || (major == 2 && minor < 1))) return nullptr;

  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawButtonRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  gdk_x11_display_error_trap_push(display);
  XISelectEvents(x, DefaultRootWindow(x), &mask, 1);
  if (gdk_x11_display_error_trap_pop(display) != 0) return nullptr;
  std::unique_ptr<XPresses> presses(new XPresses(display, opcode, std::move(listener)));
  gdk_window_add_filter(nullptr, &XPresses::filter, presses.get());
  return presses;
}

XPresses::XPresses(GdkDisplay* display, int opcode, Listener listener)
    : display_(display), opcode_(opcode), listener_(std::move(listener)) {}

XPresses::~XPresses() {
  gdk_window_remove_filter(nullptr, &XPresses::filter, this);
  Display* x = GDK_DISPLAY_XDISPLAY(display_);
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  gdk_x11_display_error_trap_push(display_);
  XISelectEvents(x, DefaultRootWindow(x), &mask, 1);
  gdk_x11_display_error_trap_pop_ignored(display_);
}

// The topmost window under the pointer, from the root down, is the window or one inside it. The
// pointer stays where the press was made while a window manager holds the press.
bool XPresses::over_window() const {
  GdkWindow* shown = listener_.window();
  if (shown == nullptr || !GDK_IS_X11_WINDOW(shown)) return false;
  const Window window = GDK_WINDOW_XID(shown);
  Display* x = GDK_DISPLAY_XDISPLAY(display_);
  gdk_x11_display_error_trap_push(display_);
  bool over = false;
  Window at = DefaultRootWindow(x);
  // Windows nest a few deep at most (the manager's frame around the window).
  for (int depth = 0; depth < 32; ++depth) {
    Window root = 0;
    Window child = 0;
    int root_x = 0, root_y = 0, at_x = 0, at_y = 0;
    unsigned buttons = 0;
    if (!XQueryPointer(x, at, &root, &child, &root_x, &root_y, &at_x, &at_y, &buttons) ||
        child == None) {
      break;
    }
    if (child == window) {
      over = true;
      break;
    }
    at = child;
  }
  gdk_x11_display_error_trap_pop_ignored(display_);
  return over;
}

GdkFilterReturn XPresses::filter(GdkXEvent* event, GdkEvent*, gpointer data) {
  auto* self = static_cast<XPresses*>(data);
  const auto* cookie = &static_cast<XEvent*>(event)->xcookie;
  if (cookie->type != GenericEvent || cookie->extension != self->opcode_ ||
      cookie->data == nullptr) {
    return GDK_FILTER_CONTINUE;
  }
  const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
  const auto time = static_cast<std::uint32_t>(raw->time);
  if (cookie->evtype == XI_RawButtonRelease) {
    self->listener_.released(time);
  } else if (cookie->evtype == XI_RawButtonPress) {
    // The wheel's buttons (4 to 7) move nothing a key goes to; a press a touch made is told by
    // its own events.
    const auto button = static_cast<unsigned>(raw->detail);
    const bool wheel = button >= 4 && button <= 7;
    if (!wheel && (raw->flags & XIPointerEmulated) == 0 && self->over_window()) {
      self->listener_.pressed(time, button);
    }
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace zelkor
