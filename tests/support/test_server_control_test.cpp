// The control routes over real sockets: what they script reaches the API's answers, what they
// set reaches the settings, the log they read leaves control requests out, reset restores the
// start, and a body that does not read is refused whole.
#include "test_server_control.h"

#include "test_server_fixture.h"

namespace zelkor::test_support::fixture {
namespace {

// Same server as the base fixture but with answer_control as front_routes; without it every
// control() call below would get no control answer.
class ControlTest : public TestServerTest {
 protected:
  void SetUp() override {
    TestServerOptions options;
    options.clock = &clock_;
    options.seed_menu = true;
    options.front_routes = answer_control;
    auto started = TestServer::start(options);
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
  }
};

TEST_F(ControlTest, ScriptedPushResultsAndEndpointAnswersReachTheApi) {
  const std::string token = login()["token"];
  // The script names only a type, so the create in the push below is answered normally and only
  // the order.update gets this conflict.
  EXPECT_EQ(control("POST", "operation",
                    json{{"type", "order.update"},
                         {"status", "conflict"},
                         {"conflict_type", "version_mismatch"}})
                .status,
            200);
  // Sticky keeps the script for every heartbeat rather than one use, and details come back under
  // the refusal's data, as the loop below checks with retry_after 30.
  EXPECT_EQ(control("POST", "script",
                    json{{"endpoint", "heartbeat"},
                         {"action", "refuse"},
                         {"status", 429},
                         {"code", "rate_limited"},
                         {"details", {{"retry_after", 30}}},
                         {"sticky", true}})
                .status,
            200);
  // A drop closes the connection with no answer; it is non-sticky, so it is spent on the single
  // pull below.
  EXPECT_EQ(control("POST", "script", json{{"endpoint", "sync_pull"}, {"action", "drop"}}).status,
            200);

  const json created =
      push(token, json::array({operation("o-1", "order.create", {{"total", 5}}),
                               operation("o-1u", "order.update", {{"local_uuid", "o-1"}}, "1")}));
  ASSERT_EQ(created["results"].size(), 2u);
  EXPECT_EQ(created["results"][0]["status"], "synced");
  EXPECT_EQ(created["results"][1], (json{{"client_uuid", "o-1u"},
                                         {"status", "conflict"},
                                         {"conflict", {{"type", "version_mismatch"}}}}));
  // The operation script was used once: the same update now applies.
  const json again =
      push(token, json::array({operation("o-1v", "order.update", {{"local_uuid", "o-1"}}, "1")}));
  EXPECT_EQ(again["results"][0]["status"], "synced");

  // Two rounds, because a sticky script must still refuse after its first use, unlike the spent
  // operation script above.
  for (int i = 0; i < 2; ++i) {
    const auto refused = call("POST", "/devices/heartbeat", json::object(), token);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.json()["data"]["retry_after"], 30);
  }
  // raw_http_exchange is called directly because call() expects an answer and would fail the test
  // on the drop.
  const auto dropped = raw_http_exchange(
      server_->port(),
      http_request_text("POST", "/api/v1/pos/sync/pull", json{{"cursor", ""}}.dump(), token));
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error(), RawHttpFailure::closed_without_answer);
}

TEST_F(ControlTest, SettingsLogAndResetWorkOnTheRunningServer) {
  const std::string token = login()["token"];
  const auto changed = control("POST", "settings",
                               json{{"min_app_version", "9.0.0"},
                                    {"heartbeat_offers_permit", true},
                                    {"permit", {{"offline_profile", "universal_min"}}}});
  ASSERT_EQ(changed.status, 200);
  // A settings POST merges into the current values and answers with the whole settings, so permit
  // members not sent keep their start values.
  EXPECT_EQ(changed.json()["permit"]["role"], "cashier");  // untouched members stay
  const json beat = data_of(call("POST", "/devices/heartbeat", json::object(), token));
  EXPECT_EQ(beat["min_app_version"], "9.0.0");
  ASSERT_TRUE(beat.contains("lease"));
  EXPECT_EQ(beat["lease"]["offline_profile"], "universal_min");

  // The log holds the API's requests only, filtered by endpoint on request.
  const json all = control("GET", "requests").json()["requests"];
  // Only login and the heartbeat are logged; the settings POST before them is a control request
  // and never enters the log.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["endpoint"], "login");
  EXPECT_EQ(all[1]["target"], "/api/v1/pos/devices/heartbeat");
  EXPECT_EQ(all[1]["method"], "POST");
  EXPECT_EQ(all[1]["body"], "{}");
  EXPECT_EQ(control("GET", "requests?endpoint=login").json()["requests"].size(), 1u);

  push(token, json::array({operation("o-9", "order.create", {{"total", 5}})}));
  EXPECT_EQ(control("GET", "pushed").json()["operations"][0]["client_uuid"], "o-9");
  EXPECT_EQ(control("GET", "orders").json()["orders"][0]["client_uuid"], "o-9");

  // A sticky drop queued just before the reset; the heartbeat after it answering at all shows the
  // reset removed scripts.
  control("POST", "script", json{{"endpoint", "heartbeat"}, {"action", "drop"}, {"sticky", true}});
  ASSERT_EQ(control("POST", "reset", json::object()).status, 200);
  EXPECT_TRUE(control("GET", "requests").json()["requests"].empty());
  const json plain = data_of(call("POST", "/devices/heartbeat", json::object(), token));
  // Back to the start value after the reset, and with heartbeat_offers_permit reset the lease is
  // gone as well.
  EXPECT_EQ(plain["min_app_version"], "");
  EXPECT_FALSE(plain.contains("lease"));
  EXPECT_EQ(server_->orders().size(), 1u);  // records are not part of the reset
}

TEST_F(ControlTest, ABodyThatDoesNotReadIsRefusedWholeAndNothingChanges) {
  struct Case {
    const char* method;
    const char* route;
    std::optional<json> body;
    int status;
    const char* error_part;
  };
  // Each case is a method, route and body with the expected status and a fragment of the error
  // text, covering misspelled or unknown keys, wrong types, out-of-range numbers, a wrong method
  // (405) and an unknown route (404).
  const Case cases[] = {
      {"POST", "script", json{{"endpoint", "heartbeat"}, {"acton", "drop"}}, 400, "acton"},
      {"POST", "script", json{{"endpoint", "heartbeats"}}, 400, "heartbeats"},
      {"POST", "script", json{{"endpoint", "heartbeat"}, {"action", "explode"}}, 400, "explode"},
      {"POST", "script", json{{"endpoint", "heartbeat"}, {"status", "503"}}, 400, "status"},
      {"POST", "script", json{{"endpoint", "heartbeat"}, {"status", 42}}, 400, "status"},
      {"POST", "script", json{{"endpoint", "heartbeat"}, {"delay_ms", -1}}, 400, "delay_ms"},
      {"POST", "operation", json{{"type", 5}}, 400, "type"},
      {"POST", "settings", json{{"permit", {{"rol", "x"}}}}, 400, "rol"},
      {"POST", "settings", json{{"min_app_version", "9.0.0"}, {"pull_page_size", 0}}, 400,
       "pull_page_size"},
      {"POST", "settings", json::array(), 400, "object"},
      {"POST", "reset", json{{"everything", true}}, 400, "everything"},
      {"POST", "hang", json{{"forever", true}}, 400, "forever"},
      {"GET", "resume", std::nullopt, 405, "method"},
      {"GET", "requests?endpoint=nowhere", std::nullopt, 400, "nowhere"},
      {"GET", "script", std::nullopt, 405, "method"},
      {"POST", "nothing", json::object(), 404, "nothing"},
  };
  for (const Case& c : cases) {
    const auto answer = control(c.method, c.route, c.body);
    EXPECT_EQ(answer.status, c.status) << c.route << " " << (c.body ? c.body->dump() : "");
    // 404 and 405 answers also carry a JSON error naming the route or the method, so this check
    // holds for every case.
    EXPECT_NE(answer.json().value("error", "").find(c.error_part), std::string::npos)
        << answer.body;
  }
  // None of them took effect.
  EXPECT_EQ(server_->settings().min_app_version, std::string());
  // The refused hang body left the API running, so the login below is answered.
  EXPECT_FALSE(server_->hung());
  const std::string token = login()["token"];
  // A 200 here shows none of the refused script bodies queued a drop or refusal for heartbeat.
  EXPECT_EQ(call("POST", "/devices/heartbeat", json::object(), token).status, 200);
}

}  // namespace
}  // namespace zelkor::test_support::fixture
