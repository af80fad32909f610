// A sync test over orders the server holds (over sync_fixture.h): the cashier signed in and one
// sync run at set-up, with readers of the server's copy of an order and of the register's row
// for it, and the test server's seed menu. Thread contract: used from the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "service/daily_report.h"
#include "service/sync_run.h"
#include "sync_fixture.h"

namespace zelkor::sync_test {

// The test server's seed menu.
inline constexpr std::int64_t kTeaPrice = 45000;
inline constexpr std::int64_t kCoffeePrice = 90000;
inline constexpr std::int64_t kCakePrice = 120000;
inline const std::string kTea = "چای";
inline const std::string kCoffee = "قهوه";
inline const std::string kCake = "کیک";

class ServerOrderTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(login());
    sync();
  }

  StatusView sync() {
    auto view = run_sync(*state_);
    EXPECT_TRUE(view) << app_error_text(view.error());
    return view ? *view : StatusView{};
  }

  // The server's copy of the order (a failure, and an empty order, without one).
  ts::ServerOrder at_server(const std::string& uuid) {
    for (const auto& order : server_->orders()) {
      if (order.client_uuid == uuid) return order;
    }
    ADD_FAILURE() << "the server has no order " << uuid;
    return {};
  }

  // The order's row in today's report (a failure, and an empty row, without one).
  DocumentSummary row(const std::string& uuid) {
    auto today = build_daily_report(*state_);
    EXPECT_TRUE(today);
    if (today) {
      for (const auto& doc : today->documents) {
        if (doc.client_uuid == uuid) return doc;
      }
    }
    ADD_FAILURE() << "no row " << uuid;
    return {};
  }
};

}  // namespace zelkor::sync_test
