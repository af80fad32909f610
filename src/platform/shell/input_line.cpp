#include "platform/shell/input_line.h"

#include <algorithm>
#include <utility>

namespace zelkor {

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
  return std::find(waiting_.begin(), waiting_.end(), Kind::button) != waiting_.end();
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

bool InputLine::arrive(Kind kind) {
  if (waiting_.empty()) {
    if (may_go(kind)) return true;
    quiet_since_ = clock_();
  } else if (kind == Kind::pointer && !button_waits() && !mouse_held()) {
    // Motion and the wheel keep their place only behind the mouse's own events.
    return true;
  }
  waiting_.push_back(kind);
  return false;
}

bool InputLine::next() {
  if (waiting_.empty()) return false;
  const auto now = clock_();
  if (!may_go(waiting_.front())) {
    if (now < quiet_since_ + bound_) return false;
    // The page has said nothing for the bound: what went on and was never reported (a key an
    // input method kept, a press the engine kept) no longer holds the line.
    given_up_ = waited_for(waiting_.front());
    take_all();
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
}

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
