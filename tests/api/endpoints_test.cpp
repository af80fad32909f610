// Each endpoint call against the test server: the exact request it sends (method, target,
// headers, body bytes) and the record it reads from the answer.
#include "api/endpoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/api_texts.h"
#include "api_fixture.h"

namespace zelkor::api_test {
namespace {

using nlohmann::json;

// Fixture for the endpoint tests. It keeps one session token for the whole test and checks the
// single request each call sent. It then empties the server's log, so several calls can be checked
// one after another.
class Endpoints : public ServerTest {
 protected:
  // The session is added to the test server only the first time this is asked for. Later calls
  // return the same token, so every call in one test carries the same bearer value.
  std::string token() {
    if (token_.empty()) token_ = server().add_session("dev-1", 7);
    return token_;
  }
  // Method, target, bearer header, content type and body of the one request received.
  void expect_sent(const std::string& method, const std::string& target,
                   const std::optional<std::string>& bearer,
                   const std::optional<std::string>& body) {
    // only_request has already failed the test when the log holds any other count than one. When
    // the log is empty, the checks below run against a default request.
    const ts::HttpRequest request = only_request();
    EXPECT_EQ(request.method, method);
    EXPECT_EQ(request.target, target);
    // Without a bearer, the Authorization header must be missing altogether, which is what the
    // empty optional compares against.
    EXPECT_EQ(request.header("Authorization"),
              bearer ? "Bearer " + *bearer : std::optional<std::string>());
    EXPECT_EQ(request.header("User-Agent"), "ZelkorPOS/1.0");
    // A body means a JSON content type and byte-for-byte equality. Without one, both the content
    // type and the body must be absent, so a call that sends "{}" is told apart from one that
    // sends nothing.
    if (body) {
      EXPECT_EQ(request.header("Content-Type"), "application/json");
      EXPECT_EQ(request.body, *body);
    } else {
      EXPECT_EQ(request.header("Content-Type"), std::nullopt);
      EXPECT_EQ(request.body, "");
    }
    // Clearing here lets the next expect_sent in the same test see only the request of the call
    // just made.
    server().clear_requests();
  }
  std::string token_;
};

TEST_F(Endpoints, LoginSendsNoTokenAndReadsTheAnswer) {
  auto login = api_login(client(), {"cashier", "secret", "dev-1", std::nullopt});
  ASSERT_TRUE(login) << app_error_text(login.error());
  // The expected bytes list the keys in alphabetical order, and the absent business id is written
  // as null. The comparison is exact, so the same JSON with its keys in another order would fail.
  expect_sent("POST", "/api/v1/pos/auth/login", std::nullopt,
              R"({"app_version":"1.0.10","business_id":null,"device_uuid":"dev-1",)"
              R"("password":"secret","platform":"windows","username":"cashier"})");
  EXPECT_FALSE(login->token.empty());
  ASSERT_TRUE(login->business);
  EXPECT_EQ(*login->business, (BusinessInfo{42, "Zelkor Test Cafe", "cafe"}));
  EXPECT_EQ(login->device, (DeviceInfo{"dev-1", 42}));
  EXPECT_EQ(login->user, (LoginUser{7, "Test Cashier"}));
  EXPECT_TRUE(login->lease.is_object());

  // The wrong password makes the server refuse with unauthorized. The request is still read
  // afterwards to check that 42 replaced the null.
  auto chosen = api_login(client(), {"cashier", "wrong", "dev-1", 42});
  ASSERT_FALSE(chosen);
  EXPECT_EQ(chosen.error().kind(), ErrorKind::unauthorized);
  // Only the second login is in the log, because expect_sent cleared it after the first.
  EXPECT_NE(only_request().body.find(R"("business_id":42,)"), std::string::npos);
}

TEST_F(Endpoints, TokenCallsSendTheirBodies) {
  const std::string t = token();
  ASSERT_TRUE(api_catalog_snapshot(client(), t));
  // A GET carries the bearer but no body and no content type.
  expect_sent("GET", "/api/v1/pos/catalog/snapshot", t, std::nullopt);

  auto heartbeat = api_heartbeat(client(), t);
  ASSERT_TRUE(heartbeat) << app_error_text(heartbeat.error());
  EXPECT_FALSE(heartbeat->server_time.empty());
  expect_sent("POST", "/api/v1/pos/devices/heartbeat", t, "{}");

  auto pushed = api_sync_push(client(), t, {});
  ASSERT_TRUE(pushed) << app_error_text(pushed.error());
  EXPECT_TRUE(pushed->results.empty());
  // An empty operation list is still sent as an empty array, not left out.
  expect_sent("POST", "/api/v1/pos/sync/push", t, R"({"operations":[]})");

  // The operations are built with their keys out of order at two levels. The expected body shows
  // the keys sorted at each level.
  const std::vector<json> operations = {json{{"z", 1}, {"a", json{{"y", 2}, {"b", 3}}}},
                                        json{{"client_uuid", "u2"}}};
  // The result is dropped on purpose: only the request is checked.
  static_cast<void>(api_sync_push(client(), t, operations));
  expect_sent("POST", "/api/v1/pos/sync/push", t,
              R"({"operations":[{"a":{"b":3,"y":2},"z":1},{"client_uuid":"u2"}]})");

  ASSERT_TRUE(api_sync_pull(client(), t, std::nullopt));
  // A missing cursor goes out as an empty string, not null. The next call shows that a given
  // cursor passes through unchanged.
  expect_sent("POST", "/api/v1/pos/sync/pull", t, R"({"cursor":""})");

  static_cast<void>(api_sync_pull(client(), t, std::string("0")));
  expect_sent("POST", "/api/v1/pos/sync/pull", t, R"({"cursor":"0"})");

  ASSERT_TRUE(api_sync_ack(client(), t, "0"));
  expect_sent("POST", "/api/v1/pos/sync/ack", t, R"({"cursor":"0"})");

  auto lease = api_lease_refresh(client(), t);
  ASSERT_TRUE(lease) << app_error_text(lease.error());
  EXPECT_TRUE(lease->lease.is_object());
  expect_sent("POST", "/api/v1/pos/lease/refresh", t, "{}");

  auto none = api_claim_print_job(client(), t);
  ASSERT_TRUE(none) << app_error_text(none.error());
  // With no job queued, the claim succeeds with an empty job instead of failing.
  EXPECT_FALSE(none->job);
  expect_sent("POST", "/api/v1/pos/print/jobs/claim", t, "{}");

  const std::int64_t id = server().queue_print_job("AAEC");
  auto claimed = api_claim_print_job(client(), t);
  ASSERT_TRUE(claimed && claimed->job);
  // The claimed job carries the id returned by queue_print_job and the text it was queued with.
  EXPECT_EQ(*claimed->job, (PrintJobPayload{id, "AAEC"}));
  // The claim's request is cleared without checking, so the next expect_sent sees only the
  // complete call.
  server().clear_requests();

  auto done = api_complete_print_job(client(), t, id, "printed", std::nullopt);
  ASSERT_TRUE(done) << app_error_text(done.error());
  expect_sent("POST", "/api/v1/pos/print/jobs/" + std::to_string(id) + "/complete", t,
              R"({"error":null,"status":"printed"})");

  // A negative id is written into the target with its minus sign.
  static_cast<void>(api_complete_print_job(client(), t, -3, "failed", std::string("jam")));
  expect_sent("POST", "/api/v1/pos/print/jobs/-3/complete", t,
              R"({"error":"jam","status":"failed"})");
}

TEST_F(Endpoints, AnswersWithoutDataOrOfAnotherShapeAreProtocolErrors) {
  const std::string t = token();
  // Each scripted answer below says success true but has data that is missing, null or of the
  // wrong shape. A missing data member and a null one both give the no-data protocol error.
  server().script(ts::EndpointScript::respond(ts::Endpoint::sync_ack, 200, R"({"success":true})"));
  auto ack = api_sync_ack(client(), t, "c");
  ASSERT_FALSE(ack);
  EXPECT_EQ(ack.error(), AppError::protocol(std::string(kNoDataText)));

  server().script(ts::EndpointScript::respond(ts::Endpoint::print_complete, 200,
                                              R"({"success":true,"data":null})"));
  auto done = api_complete_print_job(client(), t, 1, "printed", std::nullopt);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), AppError::protocol(std::string(kNoDataText)));

  server().script(ts::EndpointScript::respond(
      ts::Endpoint::heartbeat, 200,
      R"({"success":true,"data":{"server_time":"2025-01-01T00:00:00Z","min_app_version":null}})"));
  auto heartbeat = api_heartbeat(client(), t);
  ASSERT_FALSE(heartbeat);
  // A null where a string is required gives the unknown-shape error, with the JSON reader's words
  // as the detail.
  EXPECT_EQ(heartbeat.error(), AppError::protocol(std::string(kUnknownShapeText))
                                   .with_detail("invalid type: null, expected a string"));

  server().script(
      ts::EndpointScript::respond(ts::Endpoint::login, 200, R"({"success":true,"data":{}})"));
  auto login = api_login(client(), {"cashier", "secret", "dev-1", std::nullopt});
  ASSERT_FALSE(login);
  // An empty data object fails on the missing token field.
  EXPECT_EQ(
      login.error(),
      AppError::protocol(std::string(kUnknownShapeText)).with_detail("missing field `token`"));

  server().script(ts::EndpointScript::respond(ts::Endpoint::sync_pull, 200,
                                              R"({"success":true,"data":{"orders":null}})"));
  auto pull = api_sync_pull(client(), t, std::nullopt);
  ASSERT_FALSE(pull);
  EXPECT_EQ(pull.error(), AppError::protocol(std::string(kUnknownShapeText))
                              .with_detail("invalid type: null, expected a sequence"));
}

// No session is created here; the server refuses an unknown token as unauthorized.
TEST_F(Endpoints, UnknownTokenIsUnauthorized) {
  auto heartbeat = api_heartbeat(client(), "not-a-token");
  ASSERT_FALSE(heartbeat);
  EXPECT_EQ(heartbeat.error().kind(), ErrorKind::unauthorized);
}

}  // namespace
}  // namespace zelkor::api_test
