// Every way a server call can fail, against the test server over real sockets: the text a person
// reads is Persian whole (no Latin word), the code is the one the page relies on, and the
// technical words (the HTTP client's, the JSON reader's, the server's own) are the detail.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/api_texts.h"
#include "api/endpoints.h"
#include "api_fixture.h"
#include "core/core_texts.h"
#include "testing/persian_reading.h"

namespace zelkor::api_test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr std::string_view kHeartbeat = "/api/v1/pos/devices/heartbeat";

struct FailureCase {
  std::string label;
  // The failed call's error; none when the call did not fail.
  std::function<std::optional<AppError>(ApiClient&, ts::TestServer&)> call;
  std::string code;
  std::string text;    // the whole display text
  std::string detail;  // a part of the detail
};

template <class T>
std::optional<AppError> error_of(const Result<T>& result) {
  if (result) return std::nullopt;
  return result.error();
}

// The heartbeat, read as its record, after `script`.
std::function<std::optional<AppError>(ApiClient&, ts::TestServer&)> answered(
    ts::EndpointScript script) {
  return [script](ApiClient& client, ts::TestServer& server) {
    server.script(script);
    return error_of(api_heartbeat(client, "tok"));
  };
}

ts::EndpointScript plain(int status, std::string body, std::string content_type) {
  ts::EndpointScript script = ts::EndpointScript::respond(ts::Endpoint::heartbeat, status, body);
  script.content_type = std::move(content_type);
  return script;
}

std::string protocol(std::string_view text) {
  return std::string(kProtocolPrefix) + std::string(text);
}
std::string network(std::string_view text) {
  return std::string(kNetworkPrefix) + std::string(text);
}

class FailureTexts : public ServerTest {};

TEST_F(FailureTexts, APersonReadsPersianAndTheTechnicalWordsAreTheDetail) {
  const std::vector<FailureCase> cases = {
      {"a plain 500", answered(plain(500, "Internal Server Error", "text/plain")), "protocol",
       protocol("سرور با خطا پاسخ داد."), "syntax error"},
      {"a gateway's page",
       answered(plain(502, "<html><h1>502 Bad Gateway</h1></html>", "text/html")), "protocol",
       protocol("سرور با خطا پاسخ داد."), "invalid literal"},
      {"a cut body", answered(plain(200, R"({"success":tru)", "application/json")), "protocol",
       protocol("پاسخ سرور خوانده نشد."), "line 1"},
      {"data of another shape",
       answered(plain(200, R"({"success":true,"data":[1]})", "application/json")), "protocol",
       protocol(kUnknownShapeText), "invalid type"},
      {"a coded 401 in English",
       answered(ts::EndpointScript::refusal(ts::Endpoint::heartbeat, 401, "unauthenticated",
                                            "Unauthenticated.")),
       "unauthenticated", std::string(kUnauthorizedText), "Unauthenticated."},
      {"a coded 500 in English",
       answered(ts::EndpointScript::refusal(ts::Endpoint::heartbeat, 500, "server_error",
                                            "Server Error")),
       "server_error", "سرور با خطا پاسخ داد.", "Server Error"},
      {"a refusal in English without a code",
       answered(ts::EndpointScript::refusal(ts::Endpoint::heartbeat, 422, std::nullopt,
                                            "The name field is required.")),
       "validation", std::string(kRefusedFallbackText), "The name field is required."},
      {"a 429 in English with a code",
       answered(ts::EndpointScript::refusal(ts::Endpoint::heartbeat, 429, "throttled",
                                            "Too Many Attempts.")),
       "throttled", std::string(kRefusedTooManyText), "Too Many Attempts."},
      {"no answer at all", answered(ts::EndpointScript::dropped(ts::Endpoint::heartbeat)),
       "network", network(kLinkCutText), "Empty reply"},
      {"no answer in time",
       [](ApiClient&, ts::TestServer& server) {
         server.script(ts::EndpointScript::delayed(ts::Endpoint::heartbeat, 10s));
         auto slow = new_api_client(server.base_url(), HttpTimeouts{700ms, 700ms});
         return error_of(post_json(*slow, "tok", kHeartbeat, json::object()));
       },
       "network", network(kServerTimedOutText), "Timeout was reached"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<AppError> got = c.call(client(), server());
    ASSERT_TRUE(got.has_value());
    const json shown = serialize_app_error(*got);
    const std::string message = shown.value("message", "");
    EXPECT_EQ(message, c.text);
    EXPECT_TRUE(test_support::latin_words(message).empty()) << message;
    EXPECT_EQ(shown.value("code", ""), c.code);
    EXPECT_NE(shown.value("detail", "").find(c.detail), std::string::npos) << shown;
  }
}

TEST_F(FailureTexts, AServerNobodyListensOnIsToldInPersian) {
  const std::string closed_base = server().base_url();
  server_.reset();
  auto closed = new_api_client(closed_base);
  ASSERT_TRUE(closed);
  auto got = post_json(*closed, "tok", kHeartbeat, json::object());
  ASSERT_FALSE(got);
  const json shown = serialize_app_error(got.error());
  EXPECT_EQ(shown["message"], network(kServerUnreachableText));
  EXPECT_TRUE(test_support::latin_words(shown["message"].get<std::string>()).empty());
  EXPECT_NE(shown["detail"].get<std::string>().find("Couldn't connect"), std::string::npos)
      << shown;
}

}  // namespace
}  // namespace zelkor::api_test
