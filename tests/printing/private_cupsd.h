// PrivateCupsd: a cupsd of the test binary's own, with its configuration, spool and unix
// socket in a fresh temporary folder. Started once per test process by a GoogleTest global
// environment, which points CUPS_SERVER at its socket; stopped (and its folder removed) when
// the tests end. The child is also bound to die with the test process, so no cupsd is left,
// even one a test had frozen.
// Thread contract: set up and torn down on the main thread; the helpers may run on any thread.
#pragma once

#include <string>

namespace zelkor::test_support {

class PrivateCupsd {
 public:
  // Empty when the private cupsd is running; otherwise why it is not.
  static const std::string& unavailable_reason();
  // True when cupsd is not installed at all (the only case in which the tests skip).
  static bool not_installed();
  static const std::string& socket_path();

  // Runs an admin command (lpadmin, cupsreject, ...) against the private cupsd; true on exit 0.
  static bool run(const std::string& command_line);
  // A raw queue (no model) sending to socket://127.0.0.1:port.
  static bool add_raw_queue(const std::string& name, int port);

  // Stops (SIGSTOP) or resumes (SIGCONT) the private cupsd: a print service that still takes
  // connections but answers nothing. True when the signal was sent.
  static bool freeze();
  static bool thaw();
};

// Keeps the private cupsd frozen while it lives and always resumes it when it goes, however
// the test ends. Declare it after anything that may still be waiting on cupsd at the end of
// the test (a server with prints in flight), so that cupsd is resumed first.
class FrozenCupsd {
 public:
  FrozenCupsd() : frozen_(PrivateCupsd::freeze()) {}
  ~FrozenCupsd() { thaw(); }
  FrozenCupsd(const FrozenCupsd&) = delete;
  FrozenCupsd& operator=(const FrozenCupsd&) = delete;

  bool frozen() const { return frozen_; }
  void thaw() {
    if (frozen_) frozen_ = !PrivateCupsd::thaw();
  }

 private:
  bool frozen_;
};

}  // namespace zelkor::test_support

// Skips the current test when the private cupsd is not running.
#define ZELKOR_REQUIRE_CUPSD()                                                    \
  do {                                                                            \
    if (!::zelkor::test_support::PrivateCupsd::unavailable_reason().empty()) {    \
      GTEST_SKIP() << ::zelkor::test_support::PrivateCupsd::unavailable_reason(); \
    }                                                                             \
  } while (false)
