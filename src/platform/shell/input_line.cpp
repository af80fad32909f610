#include "platform/shell/input_line.h"

#include <algorithm>
#include <utility>

namespace zelkor {
namespace {

// `a` is `b` or later on the X server's clock, which wraps every 49 days.
bool at_or_after(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) >= 0; }

}  // namespace

std::int64_t InputLine::Count::taken() const { return std::min(reached, base + reported); }

void InputLine::Count::take_all() {
  base = reached - reported;
  untaken.clear();
}

void InputLine::Count::forget_taken() {
  while (static_cast<std::int64_t>(untaken.size()) > reached - taken()) untaken.pop_front();
}

InputLine::InputLine(Clock clock, std::chrono::milliseconds bound)
    : clock_(std::move(clock)), bound_(bound) {}

// The engine drops the mouse's events while its context menu is up, and a context press may be
// bringing one.
bool InputLine::mouse_held() const {
  return menus_.reported + menus_.base > menus_.reached || buttons_.taken() < context_press_;
}

bool InputLine::may_go(Kind kind) const {
  switch (kind) {
    case Kind::key:
      return buttons_.taken() >= buttons_.reached;
    case Kind::button:
      return keys_.taken() >= keys_.reached && !mouse_held();
    case Kind::pointer:
      return !mouse_held();
  }
  return true;
}

bool InputLine::button_waits() const {
  return std::any_of(waiting_.begin(), waiting_.end(),
                     [](const Waiting& event) { return event.kind == Kind::button; });
}

// A key that arrived after a press was seen on its way was made after it.
bool InputLine::behind_press(const Waiting& event) const {
  return event.kind == Kind::key && !on_the_way_.empty() &&
         event.arrived >= on_the_way_.front().arrived;
}

void InputLine::settle(Kind kind, std::uint32_t time) {
  // An event the toolkit made itself carries no time of the X server's.
  if (time == 0) return;
  bool settled = false;
  while (!on_the_way_.empty()) {
    const OnTheWay& press = on_the_way_.front();
    // A button event of the press's own moment is the press or comes after it; motion of that
    // moment may have come just before it.
    const std::uint32_t from = kind == Kind::button ? press.time : press.time + 1;
    if (!at_or_after(time, from)) break;
    on_the_way_.pop_front();
    settled = true;
  }
  if (settled) quiet_since_ = clock_();
}

void InputLine::take_all() {
  keys_.take_all();
  buttons_.take_all();
  menus_.take_all();
  context_press_ = 0;
}

std::string InputLine::waited_for(Kind kind) const {
  const Count* count = &buttons_;
  if (kind == Kind::button && keys_.taken() < keys_.reached) {
    count = &keys_;
  } else if (kind != Kind::key && buttons_.taken() >= context_press_) {
    return "answer to the page's context menu";
  }
  return count->untaken.empty() ? std::string("event") : count->untaken.front();
}

InputLine::Arrival InputLine::arrive(Kind kind, std::uint32_t time) {
  const Waiting event{kind, time, arrivals_++, kind == Kind::key && !on_the_way_.empty()};
  std::size_t place = waiting_.size();
  if (kind != Kind::key) settle(kind, time);
  if (kind == Kind::button) {
    // A button event goes ahead of the keys that arrived while a press was on its way and were
    // made after it (the press itself, the release of its click).
    place = 0;
    while (place < waiting_.size() &&
           !(waiting_[place].after_press && at_or_after(waiting_[place].time, time))) {
      ++place;
    }
  }
  if (place == 0 && may_go(kind) && !behind_press(event)) return {};
  // Motion and the wheel keep their place only behind the mouse's own events.
  if (kind == Kind::pointer && !button_waits() && !mouse_held()) return {};
  if (waiting_.empty()) quiet_since_ = clock_();
  waiting_.insert(waiting_.begin() + static_cast<std::ptrdiff_t>(place), event);
  return {false, place};
}

void InputLine::press_on_the_way(std::uint32_t time, std::string what) {
  on_the_way_.push_back({time, arrivals_, std::move(what)});
}

void InputLine::presses_settled(std::uint32_t time) { settle(Kind::button, time); }

void InputLine::passed_by(Kind kind, std::uint32_t time) { settle(kind, time); }

bool InputLine::next() {
  if (waiting_.empty()) return false;
  const auto now = clock_();
  const Waiting& front = waiting_.front();
  const bool page_holds = !may_go(front.kind);
  if (page_holds || behind_press(front)) {
    if (now < quiet_since_ + bound_) return false;
    // The page has said nothing for the bound: what went on and was never reported (a key an
    // input method kept, a press the engine kept) no longer holds the line, nor a press on its
    // way that never came.
    given_up_ = page_holds ? waited_for(front.kind) : on_the_way_.front().what;
    take_all();
    on_the_way_.clear();
  }
  waiting_.pop_front();
  quiet_since_ = now;
  return true;
}

void InputLine::reached(Kind kind, std::string what, bool context_press) {
  if (kind == Kind::pointer) return;
  Count& count = kind == Kind::key ? keys_ : buttons_;
  ++count.reached;
  count.untaken.push_back(std::move(what));
  if (context_press) context_press_ = buttons_.reached;
  if (kind == Kind::button && dragging_) buttons_.take_all();
}

void InputLine::drag_began() {
  dragging_ = true;
  buttons_.take_all();
  quiet_since_ = clock_();
}

void InputLine::drag_ended() { dragging_ = false; }

void InputLine::report(const std::string& document, std::uint64_t keys, std::uint64_t buttons,
                       std::uint64_t menus) {
  keys_.reported = static_cast<std::int64_t>(keys);
  buttons_.reported = static_cast<std::int64_t>(buttons);
  menus_.reported = static_cast<std::int64_t>(menus);
  if (document != document_) {
    // A new document: what went on before it was taken by the one it replaced, or lost with it.
    document_ = document;
    take_all();
  }
  // More reported than reached (an event made by a test tool straight on the view, not through
  // the line): the two are lined up again, so the next event is counted from here.
  for (Count* count : {&keys_, &buttons_}) {
    if (count->base + count->reported > count->reached) count->take_all();
    count->forget_taken();
  }
  quiet_since_ = clock_();
}

void InputLine::menu_answered() {
  // An answer the page's report has not announced yet (the engine asks the window before the
  // report reaches it) is counted ahead; the report then finds it answered.
  ++menus_.reached;
  quiet_since_ = clock_();
}

std::optional<std::string> InputLine::given_up() { return std::exchange(given_up_, std::nullopt); }

void InputLine::page_busy() { quiet_since_ = clock_(); }

std::optional<std::chrono::steady_clock::time_point> InputLine::deadline() const {
  if (waiting_.empty()) return std::nullopt;
  return quiet_since_ + bound_;
}

}  // namespace zelkor
