// The seams through which time reaches the system: the UTC wall clock and a counter of local
// seconds that keeps running while the machine sleeps and cannot be set back. Production code
// uses SystemClock; tests hand in a ManualClock they can wind at will.
// Thread contract: SystemClock is stateless and safe from any thread; ManualClock is guarded by
// its own mutex.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace zelkor {

using WallTime = std::chrono::system_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  // Current wall-clock time (UTC); may jump either way when the user changes it.
  virtual WallTime wall_now() const = 0;
  // Whole seconds on a counter that only moves forward, suspend included.
  virtual std::uint64_t counted_seconds() const = 0;
};

class SystemClock final : public Clock {
 public:
  WallTime wall_now() const override;
  std::uint64_t counted_seconds() const override;  // CLOCK_BOOTTIME
  static SystemClock& instance();
};

// A clock for tests: both readings are set by hand.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(WallTime wall = WallTime{}, std::uint64_t counted = 0)
      : wall_(wall), counted_(counted) {}
  WallTime wall_now() const override;
  std::uint64_t counted_seconds() const override;
  void set_wall(WallTime wall);
  // Moves the wall clock and the counted seconds forward together, as real time passing does.
  void advance(std::chrono::seconds by);
  void set_counted(std::uint64_t counted);

 private:
  mutable std::mutex mutex_;
  WallTime wall_;          // guarded by mutex_
  std::uint64_t counted_;  // guarded by mutex_
};

// Unix seconds of a wall time, rounded toward negative infinity.
std::int64_t unix_seconds(WallTime t);
WallTime from_unix_seconds(std::int64_t seconds);

}  // namespace zelkor
