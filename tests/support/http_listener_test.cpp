// The listener over a real socket: a handler that throws answers that one request with 500 and
// the listener keeps serving the next; a hold keeps back the answer of a request already being
// carried out, and leaves the requests its filter spares alone.
#include "http_listener.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "raw_http_client.h"

namespace zelkor::test_support {
namespace {

TEST(HttpListenerTest, AFaultingHandlerAnswers500AndTheListenerGoesOn) {
  auto listener = HttpListener::start(0, [](HttpRequest request) {
    if (request.target == "/fault") throw std::runtime_error("no total in the order");
    HttpReply reply;
    reply.response = {200, "text/plain", "fine\n"};
    return reply;
  });
  ASSERT_TRUE(listener) << listener.error();
  const auto port = (*listener)->port();

  const auto faulted = raw_http_exchange(port, http_request_text("GET", "/fault"));
  ASSERT_TRUE(faulted);
  EXPECT_EQ(faulted->status, 500);
  EXPECT_NE(faulted->body.find("no total in the order"), std::string::npos) << faulted->body;

  const auto next = raw_http_exchange(port, http_request_text("GET", "/next"));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->status, 200);
  EXPECT_EQ(next->body, "fine\n");
}

TEST(HttpListenerTest, AHoldKeepsBackTheAnswerOfARunningRequestAndSparesTheFiltered) {
  constexpr std::chrono::milliseconds kPatience{10'000};
  std::promise<void> running;
  std::promise<void> go;
  std::shared_future<void> may_go = go.get_future().share();
  auto listener = HttpListener::start(
      0,
      [&](HttpRequest request) {
        if (request.target == "/slow") {
          running.set_value();
          may_go.wait();
        }
        HttpReply reply;
        reply.response = {200, "text/plain", request.target + "\n"};
        return reply;
      },
      [](const HttpRequest& head) { return head.target != "/control"; });
  ASSERT_TRUE(listener) << listener.error();
  const auto port = (*listener)->port();

  auto slow = std::async(std::launch::async, [port, kPatience] {
    return raw_http_exchange(port, http_request_text("GET", "/slow"), kPatience);
  });
  running.get_future().wait();
  (*listener)->hold();
  go.set_value();
  // Carried out under the hold, its answer waits for the release.
  ASSERT_TRUE((*listener)->wait_for_waiting(1, kPatience));
  const auto spared = raw_http_exchange(port, http_request_text("GET", "/control"), kPatience);
  ASSERT_TRUE(spared);
  EXPECT_EQ(spared->body, "/control\n");

  (*listener)->release();
  const auto answer = slow.get();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "/slow\n");
  EXPECT_EQ((*listener)->waiting(), 0u);
}

}  // namespace
}  // namespace zelkor::test_support
