// TestCupsd: the one private cupsd (private_cupsd.h) of a GoogleTest binary that links this. A
// global test environment starts it before the first test, in a folder under the tests' root
// (temp_folder.h), and points CUPS_SERVER at its socket; it is stopped, and its folder removed,
// when the tests end. Tests that need it skip when it is not running (ZELKOR_REQUIRE_CUPSD).
// Thread contract: set up and torn down on the main thread; the helpers may run on any thread.
#pragma once

#include <string>
#include <vector>

namespace zelkor::test_support {

class TestCupsd {
 public:
  // Empty when the cupsd is running; otherwise why it is not.
  static const std::string& unavailable_reason();
  static const std::string& socket_path();

  // Runs an administration program against the cupsd (its argument vector); true on exit 0.
  static bool run(const std::vector<std::string>& arguments);
  // A raw queue (no model) sending to socket://127.0.0.1:port.
  static bool add_raw_queue(const std::string& name, int port);

  // Stops (SIGSTOP) or resumes (SIGCONT) the cupsd: a print service that still takes connections
  // but answers nothing. freeze is true once the cupsd has stopped, thaw when the signal was sent.
  static bool freeze();
  static bool thaw();
};

// Keeps the cupsd frozen while it lives and always resumes it when it goes, however the test
// ends. Declare it after anything that may still be waiting on cupsd at the end of the test (a
// server with prints in flight), so that cupsd is resumed first.
class FrozenCupsd {
 public:
  FrozenCupsd() : frozen_(TestCupsd::freeze()) {}
  ~FrozenCupsd() { thaw(); }
  FrozenCupsd(const FrozenCupsd&) = delete;
  FrozenCupsd& operator=(const FrozenCupsd&) = delete;

  bool frozen() const { return frozen_; }
  void thaw() {
    if (frozen_) frozen_ = !TestCupsd::thaw();
  }

 private:
  bool frozen_;
};

}  // namespace zelkor::test_support

// Skips the current test when the cupsd is not running.
#define ZELKOR_REQUIRE_CUPSD()                                                 \
  do {                                                                         \
    if (!::zelkor::test_support::TestCupsd::unavailable_reason().empty()) {    \
      GTEST_SKIP() << ::zelkor::test_support::TestCupsd::unavailable_reason(); \
    }                                                                          \
  } while (false)
