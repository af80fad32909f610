// The API client against the test server: what every answer body and status turns into, the
// failures before an answer, the base address and the header-value guard.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "api/api_texts.h"
#include "api_fixture.h"
#include "core/text.h"

namespace zelkor::api_test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Every post below goes to this path, and each scripted answer is set for ts::Endpoint::heartbeat.
constexpr std::string_view kHeartbeat = "/api/v1/pos/devices/heartbeat";

// nested(3) gives "[true,[[1]]]": the envelope plus levels − 1 arrays around 1. So nested(128) is
// 128 array levels deep and nested(127) is 127.
std::string nested(int levels) {
  // levels counts the envelope itself: [true, [[...]]]
  std::string inner = "1";
  for (int i = 0; i < levels - 1; ++i) inner = "[" + inner + "]";
  return "[true," + inner + "]";
}

// One scripted answer and what it must decode to. When data is set, success is expected and the
// failure members go unchecked.
struct AnswerCase {
  std::string label;
  int status;
  std::string body;
  std::optional<json> data;  // expected data on success
  ErrorKind kind;            // expected kind on failure
  std::string text;          // expected payload on failure
  std::string detail;        // expected detail on failure, whole or its beginning
  bool detail_is_prefix;
};

// The kind and the three texts are placeholders; the loop never reads them when data is set.
AnswerCase ok(std::string label, int status, std::string body, json data) {
  return {std::move(label),
          status,
          std::move(body),
          std::move(data),
          ErrorKind::internal,
          "",
          "",
          false};
}
// The detail defaults to empty and is compared whole, because detail_is_prefix is false.
AnswerCase refused(std::string label, int status, std::string body, ErrorKind kind,
                   std::string text, std::string detail = "") {
  return {std::move(label),  status, std::move(body), std::nullopt, kind, std::move(text),
          std::move(detail), false};
}
// A body that is not an envelope: the cashier reads that the answer did not read; the status and
// the reader's message are the detail.
AnswerCase unreadable(std::string label, std::string body, std::string detail,
                      bool detail_is_prefix = true) {
  // The status is always 200 and the payload is always the fixed unreadable-answer text. The
  // detail is matched by its start unless told otherwise, so the reader's position suffix need not
  // be spelled out.
  return {std::move(label),      200,
          std::move(body),       std::nullopt,
          ErrorKind::protocol,   std::string(kUnreadableAnswerText),
          "HTTP 200: " + detail, detail_is_prefix};
}

class AnswerDecoding : public ServerTest {};

TEST_F(AnswerDecoding, EveryBodyAndStatusBecomesDataOrItsError) {
  // The cases cover both envelope forms, members in any order, success:true at 503, and the
  // reader's refusals. Those refusals are wrong types, duplicate members, wrong lengths, trailing
  // text, a byte order mark, and 128 nesting levels, even inside a skipped member. The cases also
  // cover how a refusal's status, code and message become the error kind and payload.
  const std::vector<AnswerCase> cases = {
      ok("object form", 200, R"({"success":true,"data":{"a":1}})", json{{"a", 1}}),
      ok("members in any order, others skipped", 200,
         R"({"extra":{"x":[1,{"y":2}]},"data":[1],"success":true})", json::array({1})),
      ok("array form", 200, R"([true,{"a":1}])", json{{"a", 1}}),
      ok("white space around", 200, " \t\r\n{\"success\":true,\"data\":2}\n ", json(2)),
      ok("success at 503", 503, R"({"success":true,"data":{"ok":1}})", json{{"ok", 1}}),
      unreadable("empty body", "", ""),
      unreadable("success as text", R"({"success":"true","data":1})",
                 "invalid type: string \"true\", expected a boolean"),
      unreadable("missing success", R"({"data":1})", "missing field `success`"),
      unreadable("duplicate success", R"({"success":true,"success":true,"data":1})",
                 "duplicate field `success`"),
      unreadable("duplicate data", R"({"data":1,"data":2,"success":true})",
                 "duplicate field `data`"),
      unreadable("empty array", "[]", "invalid length 0, expected struct Envelope with 2 elements"),
      unreadable("third element", "[true,1,2]", "trailing characters"),
      unreadable("neither object nor array", "5",
                 "invalid type: integer `5`, expected struct Envelope"),
      unreadable("text after the value", R"({"success":true,"data":1} x)", "trailing characters"),
      unreadable("byte order mark", "\xEF\xBB\xBF{\"success\":true,\"data\":1}",
                 "expected value at line 1 column 1", false),
      unreadable("128 levels", nested(128), "recursion limit exceeded"),
      unreadable("128 levels in a skipped member",
                 "{\"success\":true,\"data\":1,\"x\":" + std::string(127, '[') +
                     std::string(127, ']') + "}",
                 "recursion limit exceeded"),
      refused("no data", 200, R"({"success":true})", ErrorKind::protocol, std::string(kNoDataText)),
      refused("null data", 200, R"({"success":true,"data":null})", ErrorKind::protocol,
              std::string(kNoDataText)),
      refused("array without data", 200, "[true]", ErrorKind::protocol, std::string(kNoDataText)),
      refused("refused at 200", 200, R"({"success":false,"data":{"message":"نه"}})",
              ErrorKind::validation, "نه"),
      refused("refused in words that are not Persian", 422,
              R"({"success":false,"data":{"message":"nope"}})", ErrorKind::validation,
              std::string(kRefusedFallbackText), "nope"),
      refused("401 without code", 401, R"({"success":false,"data":{"message":"bad"}})",
              ErrorKind::unauthorized, ""),
      refused("404 drops the message", 404, R"({"success":false,"data":{"message":"gone"}})",
              ErrorKind::validation, std::string(kNotFoundText)),
      refused("429 with a blank code", 429,
              R"({"success":false,"data":{"code":" \t","message":"m"}})", ErrorKind::locked, ""),
      refused("500 without data", 500, R"({"success":false})", ErrorKind::validation,
              std::string(kRefusedFallbackText)),
      refused("500 with a message that is not text", 500,
              R"({"success":false,"data":{"message":7}})", ErrorKind::validation,
              std::string(kRefusedFallbackText)),
      refused("500 with an empty message", 500, R"({"success":false,"data":{"message":""}})",
              ErrorKind::validation, ""),
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case scripts its own answer before its request, so the next case's script replaces it.
    server().script(ts::EndpointScript::respond(ts::Endpoint::heartbeat, c.status, c.body));
    auto got = post_json(client(), "tok", kHeartbeat, json::object());
    if (c.data) {
      ASSERT_TRUE(got) << got.error().payload();
      EXPECT_EQ(*got, *c.data);
      continue;
    }
    // A failure must match its kind and payload exactly.
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind(), c.kind);
    EXPECT_EQ(got.error().payload(), c.text);
    // The detail is compared whole or only by its start, as the case says.
    if (c.detail_is_prefix) {
      EXPECT_TRUE(got.error().detail().starts_with(c.detail)) << got.error().detail();
    } else {
      EXPECT_EQ(got.error().detail(), c.detail);
    }
  }
}

// 127 levels is one below what the 128-level cases reach, and it must still decode.
TEST_F(AnswerDecoding, NestingOf127LevelsIsRead) {
  server().script(ts::EndpointScript::respond(ts::Endpoint::heartbeat, 200, nested(127)));
  auto got = post_json(client(), "tok", kHeartbeat, json::object());
  ASSERT_TRUE(got) << got.error().payload();
}

TEST_F(AnswerDecoding, EmptyBodyNamesTheEndOfInput) {
  server().script(ts::EndpointScript::respond(ts::Endpoint::heartbeat, 200, ""));
  auto got = post_json(client(), "tok", kHeartbeat, json::object());
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().detail().ends_with(" at line 1 column 0")) << got.error().detail();
}

// At every status, a refusal with a code becomes server_coded. It carries the message, the code
// with its surrounding spaces trimmed, the status, and the whole data object including
// retry_after.
TEST_F(AnswerDecoding, ServerCodeWinsOverStatusAndKeepsTheWholeData) {
  const json data = {{"code", " slow_down "}, {"message", "صبر کنید"}, {"retry_after", 30}};
  for (int status : {200, 401, 404, 429, 500}) {
    SCOPED_TRACE(status);
    server().script(ts::EndpointScript::respond(ts::Endpoint::heartbeat, status,
                                                json{{"success", false}, {"data", data}}.dump()));
    auto got = post_json(client(), "tok", kHeartbeat, json::object());
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), AppError::server_coded("صبر کنید", "slow_down", data, status));
  }
  // A code without a message takes the fallback message.
  server().script(ts::EndpointScript::respond(ts::Endpoint::heartbeat, 409,
                                              R"({"success":false,"data":{"code":"x"}})"));
  // With code "x" and no message, the payload is the fallback text, and the code is still kept.
  auto got = post_json(client(), "tok", kHeartbeat, json::object());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().payload(), kRefusedFallbackText);
  EXPECT_EQ(got.error().server_code(), "x");
}

class SlowServer : public ServerTest {
 protected:
  // Both timeouts are 700 ms, far below the scripted 10 s delay, so the request gives up while
  // waiting for the answer.
  HttpTimeouts timeouts() const override { return {700ms, 700ms}; }
};

TEST_F(SlowServer, NoAnswerInTimeIsANetworkError) {
  server().script(ts::EndpointScript::delayed(ts::Endpoint::heartbeat, 10s));
  auto got = post_json(client(), "tok", kHeartbeat, json::object());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind(), ErrorKind::network);
  // A timeout has its own fixed Persian payload, separate from the other network failures.
  EXPECT_EQ(got.error().payload(), "سرور در زمان مقرر پاسخ نداد.");
}

TEST_F(AnswerDecoding, FailuresBeforeAnAnswerAreNetworkErrors) {
  // A connection dropped without an answer is a network error.
  server().script(ts::EndpointScript::dropped(ts::Endpoint::heartbeat));
  auto dropped = post_json(client(), "tok", kHeartbeat, json::object());
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error().kind(), ErrorKind::network);

  // A port nobody listens on any more.
  const std::string closed_base = server().base_url();
  // Dropping the server frees its port. Making a client for that base still succeeds; the failure
  // appears only when a request is sent.
  server_.reset();
  auto closed = new_api_client(closed_base);
  ASSERT_TRUE(closed);
  auto refused = get_json(*closed, "tok", "/api/v1/pos/catalog/snapshot");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::network);
  // The cashier reads why in Persian; the HTTP client's English goes along only as the detail.
  EXPECT_EQ(app_error_text(refused.error()), "ارتباط با سرور برقرار نشد: سرور در دسترس نیست.");
  // The serialized error carries the Persian message, the kind as code "network", and the HTTP
  // client's own text as detail, which must mention "connect".
  const nlohmann::json shown = serialize_app_error(refused.error());
  EXPECT_EQ(shown["message"], "ارتباط با سرور برقرار نشد: سرور در دسترس نیست.");
  EXPECT_EQ(shown["code"], "network");
  EXPECT_NE(shown["detail"].get<std::string>().find("connect"), std::string::npos) << shown;

  // An empty base leaves a bare path, which is no address.
  auto empty = new_api_client("");
  ASSERT_TRUE(empty);
  // With an empty base the request target is only the path. It fails as a network error whose
  // payload still reads as Persian.
  auto bare = post_json(*empty, "tok", "/api/v1/pos/sync/ack", json::object());
  ASSERT_FALSE(bare);
  EXPECT_EQ(bare.error().kind(), ErrorKind::network);
  EXPECT_TRUE(reads_as_persian(bare.error().payload())) << bare.error().payload();

  // Only http and https are spoken.
  auto file = new_api_client("file:///etc/passwd#");
  // Making a client with a file scheme succeeds. The request then fails with the fixed Persian
  // invalid-address payload.
  ASSERT_TRUE(file);
  auto other = get_json(*file, "tok", "");
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().kind(), ErrorKind::network);
  EXPECT_EQ(other.error().payload(), "نشانی سرور معتبر نیست.");
}

TEST(ApiClientBase, LosesEveryTrailingSlashAndNothingElse) {
  // This test has no server fixture, so it starts the HTTP library itself.
  ASSERT_TRUE(init_http_library());
  // Only trailing slashes are removed. A base that ends in a space keeps its slash, and "///"
  // becomes the empty base.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://pos.example", "https://pos.example"},
      {"https://pos.example/", "https://pos.example"},
      {"https://pos.example///", "https://pos.example"},
      {"https://pos.example/base/", "https://pos.example/base"},
      {" https://pos.example/ ", " https://pos.example/ "},
      {"///", ""},
      {"", ""},
  };
  for (const auto& [given, kept] : cases) {
    auto client = new_api_client(given);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->base(), kept) << given;
  }
}

TEST_F(AnswerDecoding, BaseWithAPathOfItsOwnKeepsIt) {
  // The base keeps its own /gateway path once its two trailing slashes are trimmed. Only the
  // request target is checked, so the answer itself is ignored.
  auto prefixed = new_api_client(server().base_url() + "/gateway//");
  ASSERT_TRUE(prefixed);
  static_cast<void>(post_json(*prefixed, "tok", kHeartbeat, json::object()));
  EXPECT_EQ(only_request().target, "/gateway/api/v1/pos/devices/heartbeat");
}

TEST_F(AnswerDecoding, HeaderValuesWithControlCharactersAreNeverSent) {
  // A token containing CR, LF, another control byte, DEL or NUL makes each request fail as a
  // network error.
  for (const std::string& token :
       {std::string("a\r\nX-Injected: 1"), std::string("a\nb"), std::string("a\x01"),
        std::string("a\x7f"), std::string("a\0b", 3)}) {
    auto got = post_json(client(), token, kHeartbeat, json::object());
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind(), ErrorKind::network);
  }
  // None of the refused tokens produced a request at the server.
  EXPECT_TRUE(server().requests().empty());

  // A tab and bytes from 0x80 up go out as they are.
  const std::string token = "a\tb\xC3\xA9";
  static_cast<void>(post_json(client(), token, kHeartbeat, json::object()));
  // The Authorization header is "Bearer " followed by the token, byte for byte.
  EXPECT_EQ(only_request().header("Authorization"), "Bearer " + token);
}

}  // namespace
}  // namespace zelkor::api_test
