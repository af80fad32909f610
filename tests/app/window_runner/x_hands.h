// XHands: keys and clicks put into the X server's own input queue through its XTest extension, as
// a person's hands give them: the server delivers each one a set time after the one before, to
// the window that has the keyboard's focus or lies under the pointer, and the window's toolkit
// reads them from the server like any other input. Nothing of the program under test is asked or
// waited for while they are delivered: a page that is slow to take a key finds the next key and
// a click queued behind it, as it would on the cashier's desk.
//
// The events go through a connection of their own, so the server's pauses between them never
// hold back the window's own requests on the toolkit's connection.
// Ownership: the runner keeps one for the process's life; the connection closes with it.
// Thread contract: main thread only.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

struct _XDisplay;

namespace zelkor::window_runner {

// One thing the hands do, `after_ms` after the one before it (the first after the call).
struct HandEvent {
  enum class Kind {
    key,    // a key struck: pressed and released
    click,  // the pointer brought to (x, y) and `button` pressed and released there
    down,   // the pointer brought to (x, y) and `button` pressed and held there (a chord's first)
    up,     // `button` let go where the pointer is
    move,   // the pointer brought to (x, y)
    remap,  // another program (a scanner plugged in) changes the keyboard's key-code mapping
  };
  Kind kind = Kind::key;
  std::string key;      // a key's X key name ("2", "a", "H", "Tab", "BackSpace", "U0646")
  double x = 0, y = 0;  // a click's place, in the view's own pixels
  unsigned button = 1;  // the mouse's button, 1 to 9 (3 the right one; 8 and 9 back and forward)
  unsigned after_ms = 0;
};

class XHands {
 public:
  XHands() = default;
  XHands(const XHands&) = delete;
  XHands& operator=(const XHands&) = delete;
  ~XHands();

  // Queues `events` on the X server for the toplevel holding `view`, which is given the keyboard's
  // focus first; returns once the server has them all, long before the last is delivered. An
  // empty string, or the reason nothing was queued (no XTest, a key the keyboard lacks).
  std::string play(GtkWidget* view, const std::vector<HandEvent>& events);

 private:
  _XDisplay* display_ = nullptr;
  unsigned remap_code_ = 0;  // the spare key a mapping change binds, once one was asked for
  bool remapped_ = false;    // which of its two symbols it was bound to last
};

}  // namespace zelkor::window_runner
