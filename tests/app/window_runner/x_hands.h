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
  enum class Kind { key, click };
  Kind kind = Kind::key;
  std::string key;      // a key's X key name ("2", "a", "H", "Tab", "BackSpace", "U0646")
  double x = 0, y = 0;  // a click's place, in the view's own pixels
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
};

}  // namespace zelkor::window_runner
