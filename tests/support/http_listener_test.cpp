// The listener over a real socket: a handler that throws answers that one request with 500 and
// the listener keeps serving the next.
#include "http_listener.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zelkor::test_support
