// The register's copies of the menu and of its orders never go back to older data, against the
// test server: a sign-in after the server's menu moved on many times, a logout and a new sign-in
// on the same device, small pages of the change log, a log longer than one run reads, and the
// register's own accepted changes. After each run the menu, a new order's price and an order's
// settled flag are what the server has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "order_edits.h"
#include "service/local_orders.h"
#include "service/menu_changes.h"
#include "service/register_lock.h"
#include "service/sync_run.h"
#include "storage/menu_store.h"
#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

using service_test::edit_as_opened;
using service_test::settle_as_shown;

constexpr std::int64_t kTea = 101;  // seeded at 45000, version "1"

class CopiesInLineTest : public SyncTest {
 protected:
  void set_page_size(std::size_t size) {
    ts::ServerSettings settings = server_->settings();
    settings.pull_page_size = size;
    server_->set_settings(settings);
  }

  // Another device reprices the tea `times` times at the server: 45001, 45002, ...
  void reprice_at_server(int times) {
    for (int i = 1; i <= times; ++i) {
      ts::ServerMenuItem tea = server_tea();
      tea.price = 45000 + i;
      server_->put_menu_item(tea);
    }
  }

  ts::ServerMenuItem server_tea() {
    for (const auto& item : server_->menu()) {
      if (item.id == kTea) return item;
    }
    ADD_FAILURE() << "the server has no tea";
    return {};
  }

  MenuItem local_tea() {
    auto items = list_menu_items(*store_, kBusiness);
    EXPECT_TRUE(items);
    if (items) {
      for (const MenuItem& item : *items) {
        if (item.id == kTea) return item;
      }
    }
    ADD_FAILURE() << "the register has no tea";
    return {};
  }

  void sync() {
    auto view = run_sync(*state_);
    ASSERT_TRUE(view) << app_error_text(view.error());
  }

  void logout_and_login() {
    clock_.advance(std::chrono::seconds(60));
    auto out = logout_device(*state_);
    ASSERT_TRUE(out) << app_error_text(out.error());
    ASSERT_NO_FATAL_FAILURE(login());
  }

  // The register's tea is the server's, and a new order is charged the server's price.
  void expect_tea_as_the_server_has_it() {
    const ts::ServerMenuItem at_server = server_tea();
    const MenuItem local = local_tea();
    EXPECT_EQ(local.price, at_server.price);
    EXPECT_EQ(local.version, at_server.version_text());
    auto order = create_local_order(*state_, "2", {{local.name, 1.0, 0, 0}}, "");
    ASSERT_TRUE(order) << app_error_text(order.error());
    EXPECT_EQ(order->total, at_server.price);
  }
};

TEST_F(CopiesInLineTest, ASignInAfterTheMenuMovedOnKeepsTheLatestPrices) {
  // A first sign-in on this device (the log read from its start) and a sign-in after a logout
  // (read on from the kept cursor), each with the server's pages and with small ones.
  struct Case {
    const char* what;
    bool relogin;
    std::size_t page_size;
  };
  const Case cases[] = {
      {"first sign-in, pages of 100", false, 100},
      {"first sign-in, pages of 5", false, 5},
      {"sign-in after a logout, pages of 100", true, 100},
      {"sign-in after a logout, pages of 5", true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    set_page_size(c.page_size);
    if (c.relogin) {
      ASSERT_NO_FATAL_FAILURE(login());
      ASSERT_NO_FATAL_FAILURE(sync());
      reprice_at_server(150);
      ASSERT_NO_FATAL_FAILURE(logout_and_login());
    } else {
      reprice_at_server(150);
      ASSERT_NO_FATAL_FAILURE(login());
    }
    ASSERT_EQ(local_tea().price, 45150);  // the catalogue fetched at the sign-in

    ASSERT_NO_FATAL_FAILURE(sync());
    expect_tea_as_the_server_has_it();
    // The run read the log to its end and acknowledged that.
    EXPECT_EQ(session().cursor, server_->acknowledgements().back().cursor);
  }
}

TEST_F(CopiesInLineTest, ALogLongerThanOneRunReadsNeverTakesTheMenuBack) {
  // Pages of one change: the log of 154 changes takes several runs to read, and every run ends
  // on the latest prices all the same.
  set_page_size(1);
  reprice_at_server(150);
  ASSERT_NO_FATAL_FAILURE(login());
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    ASSERT_NO_FATAL_FAILURE(sync());
    EXPECT_EQ(local_tea().price, 45150);
    EXPECT_EQ(local_tea().version, server_tea().version_text());
  }
  EXPECT_EQ(session().cursor, server_->acknowledgements().back().cursor);
  EXPECT_EQ(session().cursor, std::optional<std::string>("154"));
}

TEST_F(CopiesInLineTest, AnOrderSettledBeforeALogoutStaysSettled) {
  // The server's log holds the order's creation, then many other changes, then its settlement,
  // so that a page from an older cursor carries the order open. Read on from the kept cursor,
  // and from the start of the log (a register that kept none) in pages too small for one run.
  struct Case {
    const char* what;
    bool drop_kept_cursor;
    std::size_t page_size;
  };
  const Case cases[] = {
      {"the kept cursor, pages of 100", false, 100},
      {"no kept cursor, pages of 1", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    set_page_size(c.page_size);
    ASSERT_NO_FATAL_FAILURE(login());
    auto order = create_local_order(*state_, "4", {{local_tea().name, 2.0, 0, 0}}, "");
    ASSERT_TRUE(order) << app_error_text(order.error());
    ASSERT_NO_FATAL_FAILURE(sync());
    reprice_at_server(100);
    auto settled = settle_as_shown(*state_, order->client_uuid, "cash");
    ASSERT_TRUE(settled) << app_error_text(settled.error());
    for (int run = 0; run < 6; ++run) ASSERT_NO_FATAL_FAILURE(sync());

    ASSERT_NO_FATAL_FAILURE(logout_and_login());
    if (c.drop_kept_cursor) {
      exec("UPDATE device_session SET cursor = NULL");
      exec("DELETE FROM meta WHERE key = 'kept_pull_cursor'");
    }
    ASSERT_NO_FATAL_FAILURE(sync());

    const auto doc = document(order->client_uuid);
    ASSERT_TRUE(doc);
    const json payload = json::parse(doc->payload);
    EXPECT_EQ(payload["settled"], true);
    EXPECT_EQ(payload["status"], "completed");
    EXPECT_EQ(text("SELECT settled || ' ' || status || ' ' || version FROM server_orders "
                   "WHERE client_uuid = '" +
                   order->client_uuid + "'"),
              "1 completed 2");
    // Settled stays settled: the register refuses a second settlement.
    EXPECT_FALSE(settle_as_shown(*state_, order->client_uuid, "card"));
  }
}

TEST_F(CopiesInLineTest, TheRegistersOwnAcceptedChangeSurvivesANewSignIn) {
  set_page_size(1);
  ASSERT_NO_FATAL_FAILURE(login());
  ASSERT_TRUE(set_menu_item_price(*state_, kTea, 50000));
  ASSERT_NO_FATAL_FAILURE(sync());
  ASSERT_EQ(local_tea().version, "2");

  ASSERT_NO_FATAL_FAILURE(logout_and_login());
  ASSERT_NO_FATAL_FAILURE(sync());
  EXPECT_EQ(local_tea().price, 50000);
  EXPECT_EQ(local_tea().version, "2");

  // The next change of the item is based on the server's version and accepted.
  ASSERT_TRUE(set_menu_item_price(*state_, kTea, 51000));
  ASSERT_NO_FATAL_FAILURE(sync());
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status = 'conflict'"), 0);
  EXPECT_EQ(server_tea().price, 51000);
  expect_tea_as_the_server_has_it();
}

TEST_F(CopiesInLineTest, ACursorKeptForAnotherBusinessIsNotTakenUp) {
  ASSERT_NO_FATAL_FAILURE(login());
  ASSERT_NO_FATAL_FAILURE(sync());
  const DeviceSession before = session();
  ASSERT_TRUE(before.cursor);
  auto out = logout_device(*state_);
  ASSERT_TRUE(out) << app_error_text(out.error());

  // The same device signs in to another business: its log is read from the start.
  ts::ServerSettings settings = server_->settings();
  settings.business.id = kBusiness + 1;
  server_->set_settings(settings);
  ASSERT_NO_FATAL_FAILURE(login());
  EXPECT_EQ(session().business_id, kBusiness + 1);
  EXPECT_EQ(session().cursor, std::nullopt);
}

}  // namespace
}  // namespace zelkor::sync_test
