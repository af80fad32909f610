/*
 * Exercises the scripted behaviours of the test server through the TestServerTest fixture:
 * endpoint scripts that replace, refuse, drop, lose or delay an answer, operation scripts that
 * reshape single push results, request framing checks, concurrent clients, a busy port and path
 * classification. Scripts are queued on server_; one-shot scripts for an endpoint answer in the
 * order they were queued and are used up by one matching request, while scripts marked always keep
 * answering until clear_scripts. Each fixture test first logs in for a bearer token, then sends
 * requests either through call, which takes paths below the API base, or through raw_http_exchange
 * with hand-built request text. Results are checked against the server's own records: documents,
 * the requests log and requests_to.
 */
#include <atomic>
#include <thread>

#include "test_server_fixture.h"

namespace zelkor::test_support::fixture {
namespace {

// Two one-shot heartbeat scripts and one sticky pull script are queued before any request, so the
// order of the calls below decides which script answers each one.
TEST_F(TestServerTest, EndpointScriptsAnswerAsToldOnceOrAlways) {
  const std::string token = login()["token"];
  // The body is not complete JSON and must come back byte for byte, so respond writes status and
  // body without wrapping or checking them.
  server_->script(EndpointScript::respond(Endpoint::heartbeat, 503, "{\"success\":tru"));
  // refusal builds {"success":false,"data":{...}} from the code, the message and the extra
  // members; the blank code "  " comes back untrimmed, and retry_after sits in data beside code
  // and message, as the comparison at 23 shows.
  server_->script(
      EndpointScript::refusal(Endpoint::heartbeat, 429, "  ", "slow down", {{"retry_after", 30}}));
  // always() makes this script sticky: it is not used up, so both pulls in the loop get 409.
  server_->script(
      EndpointScript::refusal(Endpoint::sync_pull, 409, "cursor_gone", "start again").always());

  // The first heartbeat takes the 503 script, the second the 429 one, and the third finds no
  // script left and reaches the normal handler.
  auto answer = call("POST", "/devices/heartbeat", json::object(), token);
  EXPECT_EQ(answer.status, 503);
  EXPECT_EQ(answer.body, "{\"success\":tru");
  answer = call("POST", "/devices/heartbeat", json::object(), token);
  EXPECT_EQ(answer.status, 429);
  EXPECT_EQ(answer.json(),
            (json{{"success", false},
                  {"data", {{"code", "  "}, {"message", "slow down"}, {"retry_after", 30}}}}));
  // One-shot scripts are used up; the sticky one stays.
  EXPECT_EQ(call("POST", "/devices/heartbeat", json::object(), token).status, 200);
  // Two rounds prove the sticky script survives being answered.
  for (int i = 0; i < 2; ++i) {
    answer = call("POST", "/sync/pull", json{{"cursor", ""}}, token);
    EXPECT_EQ(answer.status, 409);
    EXPECT_EQ(answer.json()["data"]["code"], "cursor_gone");
  }
  // clear_scripts removes sticky scripts too, so the next pull with an empty cursor reaches the
  // real handler.
  server_->clear_scripts();
  EXPECT_EQ(call("POST", "/sync/pull", json{{"cursor", ""}}, token).status, 200);

  // A script for one panel path leaves the others alone.
  server_->script(EndpointScript::respond(Endpoint::panel, 200, "{\"success\":true,\"data\":[1]}")
                      .at_path("/panel/cafe/orders"));
  // at_path binds the script to /panel/cafe/orders only, so the menu path still reaches the
  // default panel relay, which echoes the request method under data.method.
  EXPECT_EQ(call("GET", "/panel/cafe/menu", std::nullopt, token).json()["data"]["method"], "GET");
  // The orders path answers with the scripted data [1] instead of an echo.
  EXPECT_EQ(call("GET", "/panel/cafe/orders", std::nullopt, token).json()["data"],
            json::array({1}));
}

// A dropped request is never carried out, whereas a lost answer is carried out and only its reply
// goes missing; the retry tells the two apart.
TEST_F(TestServerTest, DroppedAndLostAnswers) {
  const std::string token = login()["token"];
  // dropped closes the connection before the handler runs, so no document is stored.
  server_->script(EndpointScript::dropped(Endpoint::sync_push));
  // Built once as raw text so that identical bytes, with the same client_uuid "i-1", go out on all
  // three attempts.
  const auto request = http_request_text(
      "POST", "/api/v1/pos/sync/push",
      json{{"operations", {operation("i-1", "invoice.create", {{"total", 1}})}}}.dump(), token);
  // raw_http_exchange yields an error kind instead of an answer when the socket closes with
  // nothing written.
  auto answer = raw_http_exchange(server_->port(), request);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), RawHttpFailure::closed_without_answer);
  EXPECT_TRUE(server_->documents().empty());  // a dropped request is not carried out

  // The answer is lost after the server carried the push out: the retry answers duplicate.
  server_->script(EndpointScript::lost_answer(Endpoint::sync_push));
  // lost_answer lets the push run and store its document, then closes without a reply.
  answer = raw_http_exchange(server_->port(), request);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), RawHttpFailure::closed_without_answer);
  // The retry carries the same operation, which the server already applied, so it answers
  // duplicate and stores nothing new.
  answer = raw_http_exchange(server_->port(), request);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->json()["data"]["results"][0]["status"], "duplicate");
  // One document in total: the dropped attempt stored none and the retry matched the lost one.
  EXPECT_EQ(server_->documents().size(), 1u);
  // Every attempt is in the log, body and all.
  EXPECT_EQ(server_->requests_to(Endpoint::sync_push).size(), 3u);
}

// The first half shows a short delay still ends in a normal answer; the second shows destroying
// the server does not wait for a pending delay.
TEST_F(TestServerTest, DelayedAnswerArrivesLateAndShutdownCutsLongDelaysShort) {
  const std::string token = login()["token"];
  // 150 ms late, the heartbeat still arrives with its usual 200.
  server_->script(EndpointScript::delayed(Endpoint::heartbeat, milliseconds(150)));
  auto answer = call("POST", "/devices/heartbeat", json::object(), token);
  EXPECT_EQ(answer.status, 200);

  // A client with a short time-out gives up on a long delay; destroying the server then does
  // not wait the delay out (the test would hang if it did).
  server_->script(EndpointScript::delayed(Endpoint::heartbeat, std::chrono::minutes(10)));
  // A 200 ms client time-out against a ten-minute delay ends as RawHttpFailure::timed_out while
  // the server-side handler is still waiting.
  const auto timed_out = raw_http_exchange(
      server_->port(), http_request_text("POST", "/api/v1/pos/devices/heartbeat", "{}", token),
      milliseconds(200));
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error(), RawHttpFailure::timed_out);
  // Destroying the server here, with the delayed handler still pending, must return promptly.
  server_.reset();
}

// Three operation scripts match by client_uuid or by type; five pushed operations give three
// results because two are left out entirely.
TEST_F(TestServerTest, OperationScriptsShapeSinglePushResults) {
  const std::string token = login()["token"];
  // Matched by client_uuid "a"; the upper-case status and the message are sent as given, and the
  // result has no server_id or server_version.
  OperationScript odd;
  odd.client_uuid = "a";
  odd.status = "SYNCED";
  odd.message = "upper case";
  server_->script(odd);
  // Matched by type alone, so it catches both "b" and "d"; omit_result leaves each out of the
  // results, and sticky keeps it for the second match.
  OperationScript missing;
  missing.type = "expense.create";
  missing.omit_result = true;
  missing.sticky = true;
  server_->script(missing);
  // raw_result replaces the whole result for "c" with a bare JSON string.
  OperationScript raw;
  raw.client_uuid = "c";
  raw.raw_result = json("not an object");
  server_->script(raw);

  // Results keep request order with the omitted ones skipped: a, then c, then e.
  const json results = push(token, {operation("a", "invoice.create", json::object()),
                                    operation("b", "expense.create", json::object()),
                                    operation("c", "invoice.create", json::object()),
                                    operation("d", "expense.create", json::object()),
                                    operation("e", "invoice.create", json::object())})["results"];
  // Only "e" is carried out for real, so only it has the server's own server_id and
  // server_version.
  EXPECT_EQ(results,
            (json::array({{{"client_uuid", "a"}, {"status", "SYNCED"}, {"message", "upper case"}},
                          "not an object",
                          {{"client_uuid", "e"},
                           {"status", "synced"},
                           {"server_id", 5001},
                           {"server_version", "1"}}})));
  // a, b, c and d are answered by scripts, so only e's document is stored.
  EXPECT_EQ(server_->documents().size(), 1u);  // scripted operations are not carried out
}

// Framing errors are answered before any handler sees the request, and accepted requests are
// logged exactly as received.
TEST_F(TestServerTest, RequestFramingIsCheckedAndRecordedExactly) {
  struct Case {
    std::string request;
    int status;
  };
  // In order: a chunked body and a missing Content-Length both get 411, two Content-Length
  // headers, a negative length and an unparsable request line get 400.
  const Case cases[] = {
      {"POST /api/v1/pos/sync/ack HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
       "2\r\n{}\r\n0\r\n\r\n",
       411},
      {"POST /api/v1/pos/sync/ack HTTP/1.1\r\nHost: x\r\n\r\n", 411},
      {"POST /api/v1/pos/sync/ack HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
       400},
      {"POST /api/v1/pos/sync/ack HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"GARBAGE\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    const auto answer = raw_http_exchange(server_->port(), c.request);
    ASSERT_TRUE(answer) << c.request;
    EXPECT_EQ(answer->status, c.status) << c.request;
    // Every framing refusal also closes the connection.
    EXPECT_EQ(answer->header("Connection"), "close");
  }
  // None of the five refused requests reached the log, so it is still empty.
  EXPECT_TRUE(server_->requests().empty());  // refused framing never reaches the handler

  // The body holds non-ASCII bytes; Content-Length below counts bytes via body.size(), and the log
  // must hold them unchanged.
  const std::string body = "{\"cursor\":\"\xd9\xbe\"}";
  // The double slash and the encoded %2F stay as sent; the header name keeps its mixed case, and
  // its value "  v a " is logged as "v a", outer spaces trimmed and the inner one kept.
  const auto answer =
      raw_http_exchange(server_->port(),
                        "POST /api/v1/pos//sync/ack?x=%2F HTTP/1.1\r\nx-odd-Header:  v a \r\n"
                        "Content-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body);
  ASSERT_TRUE(answer);
  const auto log = server_->requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].request.method, "POST");
  // The target is logged without normalising, so the doubled slash makes it match no endpoint.
  EXPECT_EQ(log[0].request.target, "/api/v1/pos//sync/ack?x=%2F");
  EXPECT_EQ(log[0].endpoint, Endpoint::unknown);
  EXPECT_EQ(log[0].request.headers[0],
            (std::pair<std::string, std::string>("x-odd-Header", "v a")));
  EXPECT_EQ(log[0].request.body, body);
}

// 8 threads times 5 pushes gives 40 requests, each with a distinct uuid "c-t-i", so none can be
// answered as duplicate and all 40 must be stored.
TEST_F(TestServerTest, ServesConcurrentClients) {
  const std::string token = login()["token"];
  std::vector<std::thread> clients;
  std::atomic<int> answered{0};
  for (int t = 0; t < 8; ++t) {
    // t is captured by value so each thread builds its own uuids; answered is shared by reference
    // and is atomic because all threads increment it.
    clients.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        const std::string uuid = "c-" + std::to_string(t) + "-" + std::to_string(i);
        const auto answer = raw_http_exchange(
            server_->port(),
            http_request_text(
                "POST", "/api/v1/pos/sync/push",
                json{{"operations", {operation(uuid, "invoice.create", json::object())}}}.dump(),
                token));
        // Only 200 answers count; a failed exchange or other status leaves the total below 40.
        if (answer && answer->status == 200) ++answered;
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(answered.load(), 40);
  EXPECT_EQ(server_->documents().size(), 40u);
}

// Runs without the fixture; first stays in scope and keeps the port bound while a second server
// asks for that same port.
TEST(TestServerStart, BusyPortIsAClearError) {
  auto first = TestServer::start();
  ASSERT_TRUE(first) << first.error();
  TestServerOptions options;
  options.port = (*first)->port();
  auto second = TestServer::start(options);
  ASSERT_FALSE(second);
  // The error text must contain "could not listen"; the full text is printed on failure.
  EXPECT_NE(second.error().find("could not listen"), std::string::npos) << second.error();
}

// Classification needs the exact /api/v1/pos/ prefix and no trailing slash; the print job id
// segment may be negative text; bootstrap is panel_bootstrap only directly under the business
// segment, deeper down it is plain panel.
TEST(TestServerPaths, ClassifiesEveryEndpoint) {
  const std::pair<const char*, Endpoint> cases[] = {
      {"/api/v1/pos/auth/login", Endpoint::login},
      {"/api/v1/pos/catalog/snapshot", Endpoint::catalog_snapshot},
      {"/api/v1/pos/devices/heartbeat", Endpoint::heartbeat},
      {"/api/v1/pos/sync/push", Endpoint::sync_push},
      {"/api/v1/pos/sync/pull", Endpoint::sync_pull},
      {"/api/v1/pos/sync/ack", Endpoint::sync_ack},
      {"/api/v1/pos/lease/refresh", Endpoint::lease_refresh},
      {"/api/v1/pos/print/jobs/claim", Endpoint::print_claim},
      {"/api/v1/pos/print/jobs/-12/complete", Endpoint::print_complete},
      {"/api/v1/pos/panel/cafe/bootstrap", Endpoint::panel_bootstrap},
      {"/api/v1/pos/panel/cafe/", Endpoint::panel},
      {"/api/v1/pos/panel/cafe/orders/bootstrap", Endpoint::panel},
      {"/api/v1/posx/auth/login", Endpoint::unknown},
      {"/api/v1/pos/auth/login/", Endpoint::unknown},
  };
  for (const auto& [path, endpoint] : cases) {
    // Only the endpoint, the pair's first member, is checked here.
    EXPECT_EQ(classify_path(path).first, endpoint) << path;
  }
}

}  // namespace
}  // namespace zelkor::test_support::fixture
