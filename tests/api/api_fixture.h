// Shared helpers of the server link's tests: the project's test server on an ephemeral
// 127.0.0.1 port with an API client pointed at it, and helpers to look at what it received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "api/http_library.h"
#include "test_server.h"

namespace zelkor::api_test {

namespace ts = test_support;

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(init_http_library());
    auto started = ts::TestServer::start();
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
    auto client = new_api_client(server_->base_url(), timeouts());
    ASSERT_TRUE(client) << client.error().payload();
    client_ = std::make_unique<ApiClient>(std::move(*client));
  }

  virtual HttpTimeouts timeouts() const { return {}; }

  ApiClient& client() { return *client_; }
  ts::TestServer& server() { return *server_; }

  // The one request the server received; fails the test when it got another number.
  ts::HttpRequest only_request() {
    auto log = server_->requests();
    EXPECT_EQ(log.size(), 1u);
    return log.empty() ? ts::HttpRequest{} : log.back().request;
  }

  std::unique_ptr<ts::TestServer> server_;
  std::unique_ptr<ApiClient> client_;
};

}  // namespace zelkor::api_test
