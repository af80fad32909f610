// Every way a server call can fail, against the test server over real sockets: the text a person
// reads is Persian whole (no Latin word), the code is the one the page relies on, and the
// technical words (the HTTP client's, the JSON reader's, the server's own) are the detail.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/api_client.h"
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

// Answers as large as the bound take their time on a busy machine: the time-outs are no part
// of what these cases look at.
class FailureTexts : public ServerTest {
 protected:
  HttpTimeouts timeouts() const override {
    using namespace std::chrono_literals;
    return HttpTimeouts{120s, 6s, 120s};
  }
};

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
      {"an answer one byte above the bound",
       answered(ts::EndpointScript::huge_answer(ts::Endpoint::heartbeat, kMaxAnswerBytes + 1)),
       "protocol", protocol(kAnswerTooLargeText), "larger than"},
      {"an answer of 3 GiB without a declared length",
       answered(ts::EndpointScript::huge_answer(ts::Endpoint::heartbeat, 3ULL << 30, false)),
       "protocol", protocol(kAnswerTooLargeText), "larger than"},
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
    // An answer that did not say what the server did (none, a page that is not its envelope at a
    // 5xx or a success, one past the bound) is told apart from a refusal the server worded.
    const bool unsaid = c.code == "network" ||
                        (c.code == "protocol" && c.label != std::string("data of another shape"));
    EXPECT_EQ(shown.value("delivery", ""), unsaid ? "lost" : "") << shown;
  }
}

TEST_F(FailureTexts, AnAnswerAtTheBoundIsReadWhole) {
  // An answer of exactly the bound (far above any real page) still reads, through the panel
  // relay's call as any other.
  server().script(ts::EndpointScript::huge_answer(ts::Endpoint::panel, kMaxAnswerBytes));
  auto got = get_json(client(), "tok", "/api/v1/pos/panel/cafe/orders");
  ASSERT_TRUE(got) << got.error().payload();
  ASSERT_TRUE(got->is_string());
  EXPECT_EQ(got->get_ref<const std::string&>().size(), kMaxAnswerBytes - 26);
}

// A listener that reads one request head and answers it with bytes that are not HTTP.
class JunkAnswerer {
 public:
  JunkAnswerer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "the junk listener did not start";
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      const int conn = ::accept(fd_, nullptr, nullptr);
      if (conn < 0) return;
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(conn, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
      }
      received_ = head;
      const std::string_view junk = "SPEAKING NO HTTP\r\n\r\n";
      (void)!::send(conn, junk.data(), junk.size(), MSG_NOSIGNAL);
      ::close(conn);
    });
  }
  ~JunkAnswerer() {
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // What the listener received; read after the request ended.
  std::string received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::string received_;
};

TEST_F(FailureTexts, ARequestThatWentOutIsNeverToldAsNotSent) {
  JunkAnswerer junk;
  auto client = new_api_client(junk.base());
  ASSERT_TRUE(client);
  auto got = post_json(*client, "tok", kHeartbeat, json::object());
  ASSERT_FALSE(got);
  EXPECT_NE(junk.received().find("POST /api/v1/pos/devices/heartbeat"), std::string::npos);
  const json shown = serialize_app_error(got.error());
  EXPECT_EQ(shown["message"], network(kAnswerLostText)) << shown;
  EXPECT_TRUE(test_support::latin_words(shown["message"].get<std::string>()).empty());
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
  // Nothing left the register: the page must not say the server may have done it.
  EXPECT_EQ(shown.value("delivery", ""), "unreached") << shown;
}

TEST_F(FailureTexts, ARequestTheClientHeldBackIsToldAsNotSent) {
  // A token that cannot go into a header is refused before anything is sent.
  auto got = post_json(client(), "tok\nen", kHeartbeat, json::object());
  ASSERT_FALSE(got);
  const json shown = serialize_app_error(got.error());
  EXPECT_EQ(shown.value("code", ""), "network") << shown;
  EXPECT_EQ(shown.value("delivery", ""), "not_sent") << shown;
  EXPECT_TRUE(server().requests().empty());
}

}  // namespace
}  // namespace zelkor::api_test
