// A server that accepts connections and never answers (as one stopped by SIGSTOP) against the
// program's lanes: local work goes on while the server's calls wait, three unanswered heartbeats
// show the register offline, and what waited reaches the server once it answers again.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/server_lane.h"
#include "app_fixture.h"
#include "storage/session_store.h"

namespace zelkor::app_test {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 120s;  // a bound against a broken build, never a measure
// The client's time-outs while the server keeps a request: longer than any test waits, so a
// request the server holds is still waiting when the test lets it go, however slow the machine.
constexpr auto kPatient = 600s;

class HungServerTest : public AppTest {
 protected:
  HungServerTest() {
    http_timeouts_.total = kPatient;
    http_timeouts_.heartbeat = kPatient;
  }

  // The call on the server's lane, as the program runs it.
  std::future<CommandAnswer> on_server_lane(std::string name, json args = json::object()) {
    auto promised = std::make_shared<std::promise<CommandAnswer>>();
    std::future<CommandAnswer> answered = promised->get_future();
    const CommandLane lane = command_lane(name);
    EXPECT_TRUE(runs_on_server_lane(lane)) << name;
    lane_.submit(
        name, lane,
        [this, name, args] {
          auto answer = dispatch_command(registry_, name, args);
          return ServerLane::Answer{answer && answer->resolved, answer ? answer->json : ""};
        },
        [promised](const ServerLane::Answer& a) {
          promised->set_value({a.ok, a.json});
        });
    return answered;
  }

  static json value_of(std::future<CommandAnswer>& answered) {
    EXPECT_EQ(answered.wait_for(kLimit), std::future_status::ready);
    CommandAnswer answer = answered.get();
    EXPECT_TRUE(answer.resolved) << answer.json;
    return json::parse(answer.json, nullptr, false);
  }

  json order_line() {
    const json menu = ok("menu");
    EXPECT_FALSE(menu.empty());
    return {{"name", menu[0]["name"]}, {"qty", 1}, {"unit_price", 0}, {"discount", 0}};
  }

  void TearDown() override {
    if (server_ && server_->hung()) server_->resume();
    AppTest::TearDown();
  }

  // Waits until the server has received `count` requests to `endpoint`.
  bool wait_for_requests(ts::Endpoint endpoint, std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + kLimit;
    while (server_->requests_to(endpoint).size() < count) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  ServerLane lane_;
};

struct ProfileCase {
  const char* profile;
  std::vector<std::string> allowlist;
  const char* sale;  // the command that records the sale under this profile
};

TEST_F(HungServerTest, SalesOrdersAndExpensesAreRecordedAndPrintedWhileAHeartbeatWaits) {
  const ProfileCase cases[] = {
      {"food_full", {}, "create_order"},
      {"universal_min", {"invoice.create", "expense.create"}, "create_invoice"},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.profile);
    if (!c.allowlist.empty()) {
      auto settings = server_->settings();
      settings.permit.offline_profile = c.profile;
      settings.permit.offline_allowlist = c.allowlist;
      server_->set_settings(settings);
    }
    login();
    const json line = order_line();
    server_->clear_requests();
    server_->hang();
    auto heartbeat = on_server_lane("heartbeat");
    ASSERT_TRUE(server_->wait_for_held(1, kLimit));

    const std::size_t printed_before = printer_->document_count();
    std::vector<std::string> recorded;
    const json sale = std::string(c.sale) == "create_order"
                          ? ok("create_order", {{"table", "4"}, {"items", {line}}, {"note", ""}})
                          : ok("create_invoice", {{"items", {line}}, {"paymentMethod", "cash"}});
    const json expense =
        ok("create_expense", {{"amount", 5000}, {"category", "c"}, {"description", "d"}});
    for (const json& document : {sale, expense}) {
      ASSERT_TRUE(document.is_object()) << document;
      recorded.push_back(document.contains("document") ? document["document"]["client_uuid"]
                                                       : document["client_uuid"]);
    }
    // The sale's receipt prints (an expense has none).
    EXPECT_EQ(ok("print_receipt", {{"clientUuid", recorded.front()}}), json(nullptr));
    EXPECT_EQ(printer_->document_count(), printed_before + 1);
    EXPECT_EQ(ok("status")["state"], "online_degraded");
    // All of it while the heartbeat still waits for the server.
    EXPECT_EQ(heartbeat.wait_for(0s), std::future_status::timeout);

    server_->resume();
    EXPECT_EQ(value_of(heartbeat)["state"], "online_synced");
    std::multiset<std::string> pushed;
    for (const json& operation : server_->pushed_operations()) {
      pushed.insert(operation["client_uuid"].get<std::string>());
    }
    for (const std::string& uuid : recorded) EXPECT_EQ(pushed.count(uuid), 1u) << uuid;
    EXPECT_EQ(ok("sync_issues"), json::array());
    ok("logout");
  }
}

TEST_F(HungServerTest, ALogoutWhileASyncWaitsStaysALogout) {
  login();
  ok("create_order", {{"table", "1"}, {"items", {order_line()}}, {"note", ""}});
  server_->hang();
  auto sync = on_server_lane("sync_now");
  ASSERT_TRUE(server_->wait_for_held(1, kLimit));
  ok("logout");
  server_->resume();
  ASSERT_EQ(sync.wait_for(kLimit), std::future_status::ready);
  (void)sync.get();
  auto session = load_device_session(state().store());
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->has_value()) << "the sync brought the session back";
  EXPECT_TRUE(ok("status")["business_id"].is_null());
}

TEST_F(HungServerTest, ThreeRefusedHeartbeatsShowOfflineWhilePanelRequestsStillWait) {
  login();
  // The panel's polls and an order press wait on a server that keeps them; the heartbeat finds
  // the server gone.
  const std::string orders = "/panel/cafe/orders";
  server_->hold_path(orders);
  server_->script(ts::EndpointScript::dropped(ts::Endpoint::heartbeat).always());
  std::vector<std::future<CommandAnswer>> panel;
  for (int i = 0; i < 4; ++i) {
    panel.push_back(on_server_lane("panel_request", {{"method", "GET"}, {"path", "/orders"}}));
  }
  ASSERT_TRUE(server_->wait_for_held_at(orders, 4, kLimit));
  for (const char* state_after : {"online_synced", "online_synced", "offline_pending"}) {
    auto heartbeat = on_server_lane("heartbeat");
    EXPECT_EQ(value_of(heartbeat)["state"], state_after);
  }
  for (auto& waiting : panel) EXPECT_EQ(waiting.wait_for(0s), std::future_status::timeout);
}

using SlowSyncTest = HungServerTest;

TEST_F(SlowSyncTest, AHeartbeatsSyncEndsWithinItsBudgetAndNoHeartbeatWaitsForTheCashiersSync) {
  login();
  ok("create_order", {{"table", "2"}, {"items", {order_line()}}, {"note", ""}});
  // The server answers the heartbeat and then keeps every push until the end of the test, far
  // beyond the sync's budget.
  server_->hold_path("/sync/push");
  server_->clear_requests();
  auto heartbeat = on_server_lane("heartbeat");
  EXPECT_EQ(value_of(heartbeat)["pending_operations"], 1);
  EXPECT_GE(server_->requests_to(ts::Endpoint::sync_push).size(), 1u);

  // The cashier's sync waits on the push: a heartbeat meanwhile answers without waiting for it.
  server_->clear_requests();
  auto sync = on_server_lane("sync_now");
  ASSERT_TRUE(wait_for_requests(ts::Endpoint::sync_push, 1));
  auto beat = on_server_lane("heartbeat");
  EXPECT_EQ(value_of(beat)["pending_operations"], 1);
  EXPECT_EQ(sync.wait_for(0s), std::future_status::timeout);
  EXPECT_EQ(server_->requests_to(ts::Endpoint::sync_push).size(), 1u);
}

// Local commands on the test's thread, as the command thread runs them, beside heartbeats, syncs,
// logins and logouts on the server lane's threads. Under ThreadSanitizer (scripts/test_tsan.sh)
// it finds state shared without its guard; in every build, every call is answered and no
// operation is sent twice.
using LaneStressTest = HungServerTest;

TEST_F(LaneStressTest, LocalCommandsBesideHeartbeatsSyncsLoginsAndLogouts) {
  login();
  const json line = order_line();
  const json credentials = {{"username", "cashier"}, {"password", "secret"}, {"pin", "1234"}};
  std::vector<std::future<CommandAnswer>> server_calls;
  for (int round = 0; round < 24; ++round) {
    server_calls.push_back(on_server_lane("heartbeat"));
    server_calls.push_back(on_server_lane("sync_now"));
    if (round % 6 == 5) {
      (void)call("logout");
      server_calls.push_back(on_server_lane("login", credentials));
    }
    // Refused while signed out or locked; recorded otherwise.
    (void)call("create_order", {{"table", "7"}, {"items", {line}}, {"note", ""}});
    (void)call("status");
    (void)call("tick");
  }
  for (auto& answered : server_calls) {
    ASSERT_EQ(answered.wait_for(kLimit), std::future_status::ready);
  }
  std::multiset<std::string> pushed;
  for (const json& operation : server_->pushed_operations()) {
    pushed.insert(operation["client_uuid"].get<std::string>());
  }
  for (const std::string& uuid : pushed) EXPECT_EQ(pushed.count(uuid), 1u) << uuid;
}

class UnansweredHeartbeatTest : public HungServerTest {
 protected:
  // The heartbeat's own time-out is what runs out while the server hangs; once it answers
  // again, one heartbeat on the loopback has all of it.
  UnansweredHeartbeatTest() { http_timeouts_.heartbeat = 3s; }
};

TEST_F(UnansweredHeartbeatTest, ThreeUnansweredHeartbeatsShowOfflineAsThreeRefusedOnesDo) {
  login();
  struct Outage {
    const char* name;
    void (*begin)(ts::TestServer&);
    void (*end)(ts::TestServer&);
  };
  const Outage outages[] = {
      {"hung", [](ts::TestServer& s) { s.hang(); }, [](ts::TestServer& s) { s.resume(); }},
      {"refusing",
       [](ts::TestServer& s) {
         ts::EndpointScript refused = ts::EndpointScript::dropped(ts::Endpoint::heartbeat);
         s.script(refused.always());
       },
       [](ts::TestServer& s) { s.clear_scripts(); }},
  };
  for (const Outage& outage : outages) {
    SCOPED_TRACE(outage.name);
    outage.begin(*server_);
    const char* expected[] = {"online_synced", "online_synced", "offline_pending"};
    for (const char* state_after : expected) {
      auto heartbeat = on_server_lane("heartbeat");
      EXPECT_EQ(value_of(heartbeat)["state"], state_after);
    }
    EXPECT_EQ(ok("status")["state"], "offline_pending");
    outage.end(*server_);
    auto heartbeat = on_server_lane("heartbeat");
    EXPECT_EQ(value_of(heartbeat)["state"], "online_synced");
  }
}

}  // namespace
}  // namespace zelkor::app_test
