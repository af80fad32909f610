/*
 * A process-wide State, reached through a function-local static, is filled by a global GoogleTest
 * environment that is registered during static initialization, and the TestCupsd static methods
 * only read it. SetUp either records why cupsd is unavailable (not installed, or start failed) or
 * keeps the started PrivateCupsd, copies its socket path, points CUPS_SERVER at it and clears the
 * reason. TearDown destroys the cupsd after the last test. Each helper returns false when no cupsd
 * was kept.
 */
#include "testing/test_cupsd.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "testing/private_cupsd.h"
#include "testing/temp_folder.h"

namespace zelkor::test_support {
namespace {

struct State {
  // This default stays until SetUp succeeds, so tests still skip if the environment never ran.
  std::string reason = "the private cupsd was not started";
  std::string socket;
  std::unique_ptr<PrivateCupsd> cupsd;
};

State& state() {
  static State s;
  return s;
}

class CupsdEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    State& s = state();
    if (!PrivateCupsd::installed()) {
      s.reason = std::string("cupsd is not installed at ") + PrivateCupsd::kCupsd +
                 "; raw printing tests skipped";
      return;
    }
    auto started = PrivateCupsd::start(test_folder_root());
    if (!started) {
      s.reason = started.error();
      return;
    }
    s.cupsd = std::move(*started);
    s.socket = s.cupsd->socket_path();
    ::setenv("CUPS_SERVER", s.socket.c_str(), 1);
    s.reason.clear();
  }

  void TearDown() override { state().cupsd.reset(); }
};

// A namespace-scope initializer means linking this file is enough to install the environment;
// GoogleTest takes ownership of the pointer.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new CupsdEnvironment);

}  // namespace

const std::string& TestCupsd::unavailable_reason() { return state().reason; }
const std::string& TestCupsd::socket_path() { return state().socket; }

bool TestCupsd::run(const std::vector<std::string>& arguments) {
  return state().cupsd && state().cupsd->run(arguments);
}

bool TestCupsd::add_raw_queue(const std::string& name, int port) {
  return state().cupsd && state().cupsd->add_raw_queue(name, port);
}

bool TestCupsd::freeze() { return state().cupsd && state().cupsd->freeze(); }
bool TestCupsd::thaw() { return state().cupsd && state().cupsd->thaw(); }

}  // namespace zelkor::test_support
