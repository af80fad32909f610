// A hung test server over real sockets, as a client of a stopped server process sees it: a
// request during the hang gets no answer and is not carried out until resume, a request waiting
// at resume is carried out and answered, one whose client gave up is carried out with its answer
// lost, a stop cuts the hang short, and the control routes hang and resume the API while they
// keep answering themselves. A hold on one path keeps only that path's requests, logged and not
// carried out, until it is released, through the members and through the control routes.
#include <future>

#include "test_server_fixture.h"

namespace zelkor::test_support::fixture {
namespace {

// The client's time-out for requests expected to go unanswered (an answer within it would be a
// fault, so only a fault is timed by it), and the patience for what must happen: a generous
// bound that only a fault reaches, however busy the machine.
constexpr milliseconds kGiveUp{300};
constexpr milliseconds kPatience{60'000};

class HangTest : public TestServerTest {
 protected:
  void SetUp() override {
    TestServerOptions options;
    options.clock = &clock_;
    options.front_routes = answer_control;
    auto started = TestServer::start(options);
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
    token_ = login()["token"];
  }

  std::string push_text(const std::string& uuid) const {
    return http_request_text(
        "POST", "/api/v1/pos/sync/push",
        json{{"operations", {operation(uuid, "invoice.create", {{"total", 5}})}}}.dump(), token_);
  }

  // A push sent on another thread with a patient client, its outcome to be collected later.
  std::future<Expected<RawHttpAnswer, RawHttpFailure>> push_later(const std::string& uuid) {
    return std::async(std::launch::async, [port = server_->port(), text = push_text(uuid)] {
      return raw_http_exchange(port, text, kPatience);
    });
  }

  std::string status_of(const RawHttpAnswer& answer) {
    return data_of(answer)["results"][0].value("status", "");
  }

  std::string token_;
};

TEST_F(HangTest, AHungRequestTimesOutUnansweredAndIsCarriedOutOnlyAfterResume) {
  server_->hang();
  const auto given_up = raw_http_exchange(server_->port(), push_text("i-1"), kGiveUp);
  ASSERT_FALSE(given_up);
  EXPECT_EQ(given_up.error(), RawHttpFailure::timed_out);
  // The request reached the server and waits there, neither logged nor carried out.
  ASSERT_TRUE(server_->wait_for_held(1, kPatience));
  EXPECT_TRUE(server_->requests_to(Endpoint::sync_push).empty());
  EXPECT_TRUE(server_->documents().empty());

  // On resume the server goes on with it: carried out, its answer lost on the closed connection.
  server_->resume();
  ASSERT_TRUE(server_->wait_until_idle(kPatience));
  EXPECT_EQ(server_->documents().size(), 1u);
  EXPECT_EQ(server_->requests_to(Endpoint::sync_push).size(), 1u);

  // A new request is answered; the client's retry of the lost one is a duplicate.
  const auto retried = raw_http_exchange(server_->port(), push_text("i-1"), kPatience);
  ASSERT_TRUE(retried);
  EXPECT_EQ(status_of(*retried), "duplicate");
  EXPECT_EQ(server_->documents().size(), 1u);
}

TEST_F(HangTest, RequestsWaitingAtResumeAreCarriedOutAndAnswered) {
  server_->hang();
  auto first = push_later("i-1");
  auto second = push_later("i-2");
  ASSERT_TRUE(server_->wait_for_held(2, kPatience));
  EXPECT_TRUE(server_->documents().empty());

  server_->resume();
  EXPECT_FALSE(server_->hung());
  for (auto* pending : {&first, &second}) {
    const auto answer = pending->get();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(status_of(*answer), "synced");
  }
  EXPECT_EQ(server_->documents().size(), 2u);
  EXPECT_EQ(server_->held_requests(), 0u);
}

TEST_F(HangTest, StoppingAHungServerClosesWaitingRequestsUnanswered) {
  server_->hang();
  auto waiting = push_later("i-1");
  ASSERT_TRUE(server_->wait_for_held(1, kPatience));
  server_.reset();  // returns without a resume; the test would hang if it did not
  // The stop, not the client's patience, ended the request.
  const auto answer = waiting.get();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), RawHttpFailure::closed_without_answer);
}

TEST_F(HangTest, ControlRoutesHangAndResumeTheApiAndKeepAnswering) {
  auto answer = control("POST", "hang", json::object());
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.json(), (json{{"hung", true}, {"held", 0}}));

  const auto given_up = raw_http_exchange(server_->port(), push_text("i-1"), kGiveUp);
  ASSERT_FALSE(given_up);
  EXPECT_EQ(given_up.error(), RawHttpFailure::timed_out);
  ASSERT_TRUE(server_->wait_for_held(1, kPatience));
  // Control routes answer throughout the hang; the held request is not in the log.
  EXPECT_EQ(control("GET", "hang").json(), (json{{"hung", true}, {"held", 1}}));
  EXPECT_TRUE(control("GET", "requests?endpoint=sync_push").json()["requests"].empty());
  EXPECT_EQ(control("POST", "settings", json{{"min_app_version", "9.0.0"}}).status, 200);

  auto waiting = push_later("i-2");
  ASSERT_TRUE(server_->wait_for_held(2, kPatience));
  answer = control("POST", "resume", json::object());
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.json()["hung"], false);
  const auto resumed = waiting.get();
  ASSERT_TRUE(resumed);
  EXPECT_EQ(status_of(*resumed), "synced");
  ASSERT_TRUE(server_->wait_until_idle(kPatience));
  EXPECT_EQ(control("GET", "pushed").json()["operations"].size(), 2u);

  // A reset ends a hang too: the server is back as it started.
  control("POST", "hang", json::object());
  ASSERT_EQ(control("POST", "reset", json::object()).status, 200);
  EXPECT_EQ(control("GET", "hang").json(), (json{{"hung", false}, {"held", 0}}));
  const auto after_reset = raw_http_exchange(server_->port(), push_text("i-3"), kPatience);
  ASSERT_TRUE(after_reset);
  EXPECT_EQ(status_of(*after_reset), "synced");
}

constexpr const char* kPush = "/sync/push";

TEST_F(HangTest, AHeldPathWaitsUntilReleasedWhileTheRestAnswers) {
  server_->hold_path(kPush);
  auto waiting = push_later("i-1");
  ASSERT_TRUE(server_->wait_for_held_at(kPush, 1, kPatience));
  // It arrived (logged) and waits, not carried out; another path answers meanwhile.
  EXPECT_EQ(server_->requests_to(Endpoint::sync_push).size(), 1u);
  EXPECT_TRUE(server_->documents().empty());
  EXPECT_EQ(call("POST", "/devices/heartbeat", json::object(), token_).status, 200);
  EXPECT_EQ(waiting.wait_for(milliseconds(0)), std::future_status::timeout);

  server_->release_path(kPush);
  const auto answer = waiting.get();
  ASSERT_TRUE(answer);
  EXPECT_EQ(status_of(*answer), "synced");
  EXPECT_EQ(server_->documents().size(), 1u);
  EXPECT_EQ(server_->held_at(kPush), 0u);
  // Released, the path answers at once again.
  const auto next = raw_http_exchange(server_->port(), push_text("i-2"), kPatience);
  ASSERT_TRUE(next);
  EXPECT_EQ(status_of(*next), "synced");
}

TEST_F(HangTest, StoppingAServerClosesRequestsWaitingAtAHeldPathUnanswered) {
  server_->hold_path(kPush);
  auto waiting = push_later("i-1");
  ASSERT_TRUE(server_->wait_for_held_at(kPush, 1, kPatience));
  server_.reset();  // returns without a release; the test would hang if it did not
  const auto answer = waiting.get();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), RawHttpFailure::closed_without_answer);
}

TEST_F(HangTest, ControlRoutesHoldAndReleaseAPath) {
  struct Refused {
    const char* route;
    json body;
  };
  const Refused refused[] = {
      {"hold", json::object()},    {"hold", {{"path", "sync/push"}}}, {"hold", {{"path", 3}}},
      {"release", {{"path", ""}}}, {"release", {{"paths", kPush}}},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(control("POST", r.route, r.body).status, 400) << r.route << " " << r.body;
  }
  EXPECT_EQ(control("GET", "hold").json(), (json{{"held", json::object()}}));

  auto answer = control("POST", "hold", json{{"path", kPush}});
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.json(), (json{{"held", {{kPush, 0}}}}));
  auto first = push_later("i-1");
  ASSERT_TRUE(server_->wait_for_held_at(kPush, 1, kPatience));
  EXPECT_EQ(control("GET", "hold").json(), (json{{"held", {{kPush, 1}}}}));
  // Without a path every hold ends.
  answer = control("POST", "release", json::object());
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.json(), (json{{"held", json::object()}}));
  const auto released = first.get();
  ASSERT_TRUE(released);
  EXPECT_EQ(status_of(*released), "synced");

  // A path released by name, and a reset, end a hold too.
  for (const json& ending : {json{{"path", kPush}}, json()}) {
    control("POST", "hold", json{{"path", kPush}});
    auto held = push_later(ending.is_null() ? "i-3" : "i-2");
    ASSERT_TRUE(server_->wait_for_held_at(kPush, 1, kPatience));
    if (ending.is_null()) {
      ASSERT_EQ(control("POST", "reset", json::object()).status, 200);
    } else {
      ASSERT_EQ(control("POST", "release", ending).status, 200);
    }
    const auto went_on = held.get();
    ASSERT_TRUE(went_on);
    EXPECT_EQ(status_of(*went_on), "synced");
    EXPECT_EQ(control("GET", "hold").json(), (json{{"held", json::object()}}));
  }
}

}  // namespace
}  // namespace zelkor::test_support::fixture
