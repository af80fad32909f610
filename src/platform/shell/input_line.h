// InputLine: the one line in which the window hands the keyboard's and the mouse's events to the
// engine. The engine takes keys on one line and the mouse on another, each waiting for the page
// to take the one before, so a page slow to take its keys lets a click made after them overtake
// them (a form's button sends the amount cut short, a field clicked takes the keys meant for the
// one before). Here every event keeps the order the X server gave it: a button event goes on only
// once the page has reported taking every key event that went on before it, and a key event only
// once the page has reported taking every button event before it. Events of one kind go on at
// once: the engine keeps their order itself. Pointer motion and the wheel are never reported and
// never wait for keys; they wait only behind a button event that waits (and for the context menu,
// below), so a drag keeps its moves after its press.
//
// The engine hands the page no mouse event at all while it shows its context menu: from the
// moment the page was given its `contextmenu` (a press of the right button, or the menu key)
// until the window has answered the menu, which the shell does by showing none. So the button
// event after a press that may bring the menu (a context press) waits until the page has reported
// that press and its menu, and every mouse event waits while a menu the page reported has not
// been answered yet: each one then reaches the page, and is reported like any other.
//
// A window manager may hold a press of the mouse made over the window (it takes the press first
// to give the window the focus, then gives it on) while the X server goes on delivering the
// keyboard's events; on a busy machine, or while the manager reloads the keyboard's mapping, keys
// made after the press then reach the window before it. The shell sees each press as the X server
// makes it (press_on_the_way()), before any window is given it: a key that comes after that
// waits until the press itself arrives, which then goes on ahead of it, or until the press is
// known never to come (presses_settled(), or a later event of the pointer: the X server gives
// the pointer's events in the order it made them, so a later one means the press was given
// elsewhere). Which of two events came first is told by the X server's times, and, for two events
// of one moment, by which the shell saw first.
//
// The page reports what it has taken as running counts in its document; a new document starts
// its counts afresh, and everything that went on before it counts as taken. An event the page
// will never report (a key an input method keeps, a press the engine keeps for itself) would
// hold the line for good: once the page has said nothing for `bound` while an event waits, every
// event that went on counts as taken and the waiting ones go on, and the line names the oldest
// event it was waiting for (given_up()), for the log; a press on its way that has not come by
// then is given up the same way. The bound is far longer than the stalls of
// a busy machine (seconds), so the order holds through them; a page known to be still at work
// (page_busy) starts it again.
//
// Pure bookkeeping with an injected clock; no toolkit types. The shell owns one for the window and
// calls it on the main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace zelkor {

// How long the page may say nothing while an event waits before the wait is given up.
inline constexpr std::chrono::milliseconds kInputHoldBound{8000};

class InputLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  enum class Kind {
    key,      // a key's press or release; the page reports each one it takes
    button,   // a mouse button's press or release; the page reports each one it takes
    pointer,  // pointer motion or the wheel; never reported
  };

  explicit InputLine(Clock clock, std::chrono::milliseconds bound = kInputHoldBound);

  // Where a new event goes: on to the engine now, or into the line at `place` (0: the next to go),
  // where next() gives it its turn.
  struct Arrival {
    bool now = true;
    std::size_t place = 0;
  };

  // A new event, made by the X server at `time` (its clock, in milliseconds; it wraps).
  Arrival arrive(Kind kind, std::uint32_t time);

  // The X server made a press of a mouse button over the window at `time`, and the window has not
  // been given it yet: every key event that arrives from now on waits until it has. `what` names
  // it for the log.
  void press_on_the_way(std::uint32_t time, std::string what = {});

  // Every press made up to `time` has been given to the window or never will be (the X server
  // has given on the release that followed it).
  void presses_settled(std::uint32_t time);

  // An event of the pointer made at `time` that the toolkit gave to another window (a popup's
  // grab): a press on its way made before it will not come any more; a button event of the same
  // moment is that press.
  void passed_by(Kind kind, std::uint32_t time);

  // True when the oldest waiting event goes on now (it leaves the line); false while it must
  // still wait or nothing waits. Also ends a wait the page has said nothing about for the bound.
  bool next();

  // An event that went on reached the page's view: the page will report taking it. An event the
  // toolkit gave elsewhere (a popup's grab, another widget) is never told here. `what` names it
  // for the log; `context_press` marks a press that may bring the engine's context menu.
  void reached(Kind kind, std::string what = {}, bool context_press = false);

  // The page's report: in its document `document`, it has taken `keys` key events and `buttons`
  // button events so far, and been given `menus` context menus.
  void report(const std::string& document, std::uint64_t keys, std::uint64_t buttons,
              std::uint64_t menus = 0);

  // The engine has begun a drag of the page's (an image, a link, a draggable element): until it
  // ends, the page is handed none of the mouse's buttons, and those it was handed and has not
  // reported by now it never will. Button events that reached the view meanwhile are not waited
  // for.
  void drag_began();
  void drag_ended();

  // The window has answered a context menu the engine asked to show: the engine takes the mouse
  // again (the shell tells this once the answer has gone, not while it is being given).
  void menu_answered();

  // Once, after the bound ended a wait: the event the line was waiting for the page to report.
  std::optional<std::string> given_up();

  // The page is still at work on what it was given (its process has stopped answering the
  // engine): the silence so far is a stall, not an event left unreported, and the bound starts
  // again.
  void page_busy();

  // When the oldest waiting event stops waiting for the page if nothing is reported before; none
  // while nothing waits.
  std::optional<std::chrono::steady_clock::time_point> deadline() const;

  std::size_t waiting() const { return waiting_.size(); }

 private:
  // One kind's count: what reached the view, and what the page reported taking, lifted by a base
  // so that a new document, a report of more than reached or a wait given up line the two up.
  struct Count {
    std::int64_t reached = 0;
    std::int64_t reported = 0;  // the page's last running count
    std::int64_t base = 0;
    std::deque<std::string> untaken;  // the names of the events reached and not yet taken
    std::int64_t taken() const;
    void take_all();
    void forget_taken();
  };

  // An event on the line: its kind, the X server's time and the order in which it arrived.
  struct Waiting {
    Kind kind;
    std::uint32_t time;
    std::uint64_t arrived;
    bool after_press;  // a key that arrived while a press was on its way
  };
  // A press the X server made over the window, not given to it yet.
  struct OnTheWay {
    std::uint32_t time;
    std::uint64_t arrived;  // the events that arrived from here on were made after it
    std::string what;
  };

  bool may_go(Kind kind) const;
  bool behind_press(const Waiting& event) const;
  // Ends the presses on their way that an event of the pointer made at `time` settles.
  void settle(Kind kind, std::uint32_t time);
  bool mouse_held() const;
  std::string waited_for(Kind kind) const;
  bool button_waits() const;
  void take_all();

  Clock clock_;
  std::chrono::milliseconds bound_;
  std::deque<Waiting> waiting_;
  std::deque<OnTheWay> on_the_way_;  // oldest first
  std::uint64_t arrivals_ = 0;
  Count keys_;
  Count buttons_;
  Count menus_;  // reached: the menus the window answered; reported: those the page was given
  std::int64_t context_press_ = 0;  // the button count that takes the last context press
  bool dragging_ = false;           // between the engine's drag's beginning and its end
  std::string document_;
  std::optional<std::string> given_up_;
  // The later of the last report and the moment the oldest waiting event began to wait.
  std::chrono::steady_clock::time_point quiet_since_{};
};

}  // namespace zelkor
