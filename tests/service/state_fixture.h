// Shared helpers of the register-state tests (over service_fixture_base.h): a real encrypted store
// in a fresh temporary folder, the project's test server on 127.0.0.1 sharing a manual clock with
// the register, and an AppState built over both the way setup builds it. restart() drops the state
// and the store and opens them again from the same files, as a new process would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api/api_client.h"
#include "core/clock.h"
#include "core/random.h"
#include "service/app_state.h"
#include "service/sign_in.h"
#include "service_fixture_base.h"
#include "storage/connection.h"
#include "storage/statement.h"
#include "storage/storage.h"
#include "test_server.h"

namespace zelkor::state_test {

namespace ts = test_support;

// 2025-03-01T10:00:00Z
inline constexpr std::int64_t kStartUnix = 1740823200;

class StateTest : public service_test::ServiceTestBase {
 protected:
  StateTest() : ServiceTestBase(kStartUnix) {}

  void SetUp() override {
    make_folder("state");
    ASSERT_NO_FATAL_FAILURE(start_server());
    open_state();
  }

  // The options the next state is built with.
  virtual AppStateOptions options() const { return {}; }

  void open_state() {
    ASSERT_NO_FATAL_FAILURE(open_store(random_));
    open_app_state(random_, {}, options());
  }

  // A new process on the same files: the state and the store are dropped and opened again.
  void restart() {
    state_.reset();
    store_.reset();
    open_state();
  }

  Result<StatusView> login(std::string_view pin = "1234", std::string_view user = "cashier",
                           std::string_view password = "secret") {
    return sign_in_online(*state_, SignInRequest{user, password, pin, std::nullopt});
  }
};

}  // namespace zelkor::state_test
