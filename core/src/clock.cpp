/*
 * Provides the real clock and a hand-driven one behind the same two readings: a wall time, and a
 * count of seconds that does not follow wall-clock changes.
 */
#include "core/clock.h"

#include <time.h>

namespace zelkor {

WallTime SystemClock::wall_now() const { return std::chrono::system_clock::now(); }

std::uint64_t SystemClock::counted_seconds() const {
  timespec ts{};
  // CLOCK_BOOTTIME keeps counting through suspend and ignores wall-clock adjustments; only whole
  // seconds are kept.
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec);
}

SystemClock& SystemClock::instance() {
  static SystemClock clock;
  return clock;
}

WallTime ManualClock::wall_now() const {
  std::lock_guard lock(mutex_);
  return wall_;
}

std::uint64_t ManualClock::counted_seconds() const {
  std::lock_guard lock(mutex_);
  return counted_;
}

void ManualClock::set_wall(WallTime wall) {
  std::lock_guard lock(mutex_);
  wall_ = wall;
}

// Moves both readings together, while set_wall and set_counted each move one reading alone.
void ManualClock::advance(std::chrono::seconds by) {
  std::lock_guard lock(mutex_);
  wall_ += by;
  counted_ += static_cast<std::uint64_t>(by.count());
}

void ManualClock::set_counted(std::uint64_t counted) {
  std::lock_guard lock(mutex_);
  counted_ = counted;
}

std::int64_t unix_seconds(WallTime t) {
  // Floors toward the past, so 1.5 s before the epoch gives −2, not −1.
  return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

WallTime from_unix_seconds(std::int64_t seconds) { return WallTime{std::chrono::seconds{seconds}}; }

}  // namespace zelkor
