// The shared fixtures of the test server's own tests: a server on an ephemeral port with the
// seeded menu and a manual clock, a raw-socket call helper, a login and a control-route call; and
// the same with the control routes and the panel fixture's every-control-active variant, signed
// in, with calls to relayed panel paths.
// Thread contract: used from the test's thread; the server serves on its own threads.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "permit_signer.h"
#include "raw_http_client.h"
#include "test_server.h"
#include "test_server_control.h"

namespace zelkor::test_support::fixture {

using nlohmann::json;
using std::chrono::milliseconds;

constexpr const char* kDevice = "0b7e3f7a-4a1c-4d2e-9f00-1234567890ab";

class TestServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestServerOptions options;
    options.clock = &clock_;
    options.seed_menu = true;
    auto started = TestServer::start(options);
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
  }

  RawHttpAnswer call(std::string_view method, std::string_view path,
                     std::optional<json> body = std::nullopt,
                     std::optional<std::string> token = std::nullopt) {
    std::optional<std::string> text;
    if (body) text = body->dump();
    auto answer = raw_http_exchange(
        server_->port(),
        http_request_text(method, std::string(TestServer::kApiPrefix) + std::string(path), text,
                          token));
    EXPECT_TRUE(answer) << "no answer from " << path;
    return answer ? *answer : RawHttpAnswer{};
  }

  // The data of a success envelope.
  json data_of(const RawHttpAnswer& answer) {
    const json body = answer.json();
    EXPECT_EQ(body.value("success", false), true) << answer.status << " " << answer.body;
    return body.is_object() && body.contains("data") ? body["data"] : json();
  }

  json login(const std::string& device = kDevice) {
    return data_of(call("POST", "/auth/login",
                        json{{"app_version", "1.0.10"},
                             {"business_id", nullptr},
                             {"device_uuid", device},
                             {"password", "secret"},
                             {"platform", "windows"},
                             {"username", "cashier"}}));
  }

  // A control route (kControlPrefix); the server must have been started with answer_control.
  RawHttpAnswer control(std::string_view method, std::string_view route,
                        std::optional<json> body = std::nullopt) {
    auto answer = raw_http_exchange(
        server_->port(),
        http_request_text(method, std::string(kControlPrefix) + std::string(route),
                          body ? std::optional<std::string>(body->dump()) : std::nullopt));
    EXPECT_TRUE(answer) << "no answer from " << route;
    return answer ? *answer : RawHttpAnswer{};
  }

  json push(const std::string& token, json operations) {
    return data_of(call("POST", "/sync/push", json{{"operations", std::move(operations)}}, token));
  }

  ManualClock clock_{from_unix_seconds(1'767'225'600)};  // 2026-01-01T00:00:00Z
  std::unique_ptr<TestServer> server_;
};

class PanelServerTest : public TestServerTest {
 protected:
  void SetUp() override {
    TestServerOptions options;
    options.clock = &clock_;
    options.panel = PanelVariant::all_active;
    options.front_routes = answer_control;
    auto started = TestServer::start(options);
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
    token_ = login()["token"];
  }

  // A relayed panel request (the path after the business service) with the session's token.
  RawHttpAnswer relay(const std::string& path, const json& body = json::object()) {
    return call("POST", "/panel/cafe" + path, body, token_);
  }
  json ok(const std::string& path, const json& body = json::object()) {
    return data_of(relay(path, body));
  }
  // A refusal's status and code.
  std::pair<int, std::string> refusal(const std::string& path, const json& body) {
    const RawHttpAnswer answer = relay(path, body);
    return {answer.status, answer.json()["data"].value("code", "")};
  }

  std::string token_;
};

inline bool permit_verifies(const json& permit, const std::string& public_key) {
  const auto key = base64_decode(public_key);
  const auto signature = base64_decode(permit.at("signature").get<std::string>());
  const std::string message = PermitSigner::signed_bytes(permit);
  return key && signature && key->size() == 32 && signature->size() == 64 &&
         crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(),
                                     reinterpret_cast<const unsigned char*>(key->data())) == 0;
}

inline json operation(const std::string& uuid, const std::string& type, json payload,
                      json base_version = nullptr) {
  return {{"base_version", std::move(base_version)},
          {"client_created_at", "2026-01-01T00:00:00Z"},
          {"client_uuid", uuid},
          {"payload", std::move(payload)},
          {"type", type}};
}

}  // namespace zelkor::test_support::fixture
