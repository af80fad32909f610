#include "platform/shell/input_line.h"

#include <algorithm>
#include <utility>

namespace zelkor {

std::int64_t InputLine::Count::taken() const { return std::min(reached, base + reported); }

InputLine::InputLine(Clock clock, std::chrono::milliseconds bound)
    : clock_(std::move(clock)), bound_(bound) {}

bool InputLine::may_go(Kind kind) const {
  switch (kind) {
    case Kind::key:
      return buttons_.taken() >= buttons_.reached;
    case Kind::button:
      return keys_.taken() >= keys_.reached;
    case Kind::pointer:
      return true;
  }
  return true;
}

bool InputLine::button_waits() const {
  return std::find(waiting_.begin(), waiting_.end(), Kind::button) != waiting_.end();
}

bool InputLine::arrive(Kind kind) {
  if (waiting_.empty()) {
    if (may_go(kind)) return true;
    quiet_since_ = clock_();
  } else if (kind == Kind::pointer && !button_waits()) {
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
    keys_.take_all();
    buttons_.take_all();
  }
  waiting_.pop_front();
  quiet_since_ = now;
  return true;
}

void InputLine::reached(Kind kind) {
  if (kind == Kind::key) ++keys_.reached;
  if (kind == Kind::button) ++buttons_.reached;
}

void InputLine::report(const std::string& document, std::uint64_t keys, std::uint64_t buttons) {
  keys_.reported = static_cast<std::int64_t>(keys);
  buttons_.reported = static_cast<std::int64_t>(buttons);
  if (document != document_) {
    // A new document: what went on before it was taken by the one it replaced, or lost with it.
    document_ = document;
    keys_.take_all();
    buttons_.take_all();
  }
  // More reported than reached (an event made by a test tool straight on the view, not through
  // the line): the two are lined up again, so the next event is counted from here.
  for (Count* count : {&keys_, &buttons_}) {
    if (count->base + count->reported > count->reached) count->take_all();
  }
  quiet_since_ = clock_();
}

void InputLine::page_busy() { quiet_since_ = clock_(); }

std::optional<std::chrono::steady_clock::time_point> InputLine::deadline() const {
  if (waiting_.empty()) return std::nullopt;
  return quiet_since_ + bound_;
}

}  // namespace zelkor
