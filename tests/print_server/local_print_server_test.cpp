// The local print server over real loopback sockets, printing to the in-memory printer.
#include "print_server/local_print_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loopback_client.h"
#include "testing/fake_raw_printer.h"

namespace zelkor {
namespace {

using test_support::http_exchange;
using test_support::LoopbackClient;
using test_support::RawAnswer;
using test_support::TestSettingsSource;
using namespace std::chrono_literals;

constexpr std::string_view kToken = "4f1c2a9e-token";

PrintSettings test_settings() {
  PrintSettings s;
  s.printer_name = "Counter";
  s.paper = "58";
  s.local_print_port = 18000;
  s.local_print_token = std::string(kToken);
  return s;
}

std::string print_request(std::string_view extra_headers, std::string_view body) {
  return "POST /print HTTP/1.1\r\nHost: 127.0.0.1\r\n" + std::string(extra_headers) +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

std::string token_header() { return "X-Pos-Token: " + std::string(kToken) + "\r\n"; }

class PrintServerTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }
  // The server goes first: its connections may still write to the log while it stops.
  void TearDown() override { server_.reset(); }

  void start(LocalPrintServerOptions options) {
    server_.reset();
    options.log = [this](std::string_view line) {
      std::lock_guard lock(log_mutex_);
      log_.emplace_back(line);
    };
    auto started = LocalPrintServer::start(0, settings_, printer_, std::move(options));
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
  }

  std::uint16_t port() const { return server_->port(); }

  std::vector<std::string> log_lines() {
    std::lock_guard lock(log_mutex_);
    return log_;
  }

  std::shared_ptr<TestSettingsSource> settings_ =
      std::make_shared<TestSettingsSource>(test_settings());
  std::shared_ptr<FakeRawPrinter> printer_ = std::make_shared<FakeRawPrinter>();
  std::unique_ptr<LocalPrintServer> server_;
  std::mutex log_mutex_;
  std::vector<std::string> log_;  // guarded by log_mutex_
};

TEST_F(PrintServerTest, RoutesByExactMethodAndPath) {
  struct Case {
    std::string request;
    bool end_sending;
    int code;
  };
  const std::vector<Case> cases = {
      {"GET /health HTTP/1.1\r\n\r\n", false, 200},
      {"GET / HTTP/1.1\r\n\r\n", false, 200},
      {"GET /health?x=1 HTTP/1.1\r\n\r\n", false, 404},
      {"GET /health/ HTTP/1.1\r\n\r\n", false, 404},
      {"get /health HTTP/1.1\r\n\r\n", false, 404},
      {"HEAD /health HTTP/1.1\r\n\r\n", false, 404},
      {"PUT /print HTTP/1.1\r\n\r\n", false, 404},
      {"OPTIONS /anything/at/all HTTP/1.1\r\n\r\n", false, 204},
      // Only the request line, no line end, then the client stops sending.
      {"GET /health", true, 200},
      // Bare line feeds never end a head; the end of sending does.
      {"GET /health HTTP/1.1\n\n", true, 200},
      // Nothing at all.
      {"", true, 404},
  };
  for (const Case& c : cases) {
    const RawAnswer answer = http_exchange(port(), c.request, c.end_sending);
    EXPECT_EQ(answer.code, c.code) << c.request;
  }
  EXPECT_EQ(printer_->document_count(), 0u);
}

TEST_F(PrintServerTest, AnswersAreLaidOutWithTheCrossOriginBlock) {
  const std::string cors =
      "Access-Control-Allow-Origin: *\r\n"
      "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
      "Access-Control-Allow-Headers: Content-Type, X-Pos-Token, Authorization\r\n"
      "Access-Control-Allow-Private-Network: true\r\n"
      "Access-Control-Max-Age: 600\r\n";
  const std::string status_body =
      R"({"app":"zelkor-pos","ok":true,"paper":"58","port":18000,"printer":"Counter"})";
  EXPECT_EQ(http_exchange(port(), "GET /health HTTP/1.1\r\n\r\n").text,
            "HTTP/1.1 200 OK\r\n" + cors +
                "Content-Type: application/json; charset=utf-8\r\nContent-Length: " +
                std::to_string(status_body.size()) + "\r\nConnection: close\r\n\r\n" + status_body);
  EXPECT_EQ(
      http_exchange(port(), "OPTIONS /print HTTP/1.1\r\n\r\n").text,
      "HTTP/1.1 204 No Content\r\n" + cors + "Content-Length: 0\r\nConnection: close\r\n\r\n");
  const std::string missing = "{\"message\":\"مسیر یافت نشد.\",\"ok\":false}";
  EXPECT_EQ(http_exchange(port(), "GET /nowhere HTTP/1.1\r\n\r\n").text,
            "HTTP/1.1 404 Not Found\r\n" + cors +
                "Content-Type: application/json; charset=utf-8\r\nContent-Length: " +
                std::to_string(missing.size()) + "\r\nConnection: close\r\n\r\n" + missing);
}

TEST_F(PrintServerTest, StatusReadsTheSettingsAfreshAndFallsBackToDefaults) {
  PrintSettings changed = test_settings();
  changed.printer_name = "چاپگر آشپزخانه";
  settings_->set(changed);
  EXPECT_EQ(
      http_exchange(port(), "GET / HTTP/1.1\r\n\r\n").body,
      R"({"app":"zelkor-pos","ok":true,"paper":"58","port":18000,"printer":"چاپگر آشپزخانه"})");
  settings_->fail_loads(true);
  EXPECT_EQ(http_exchange(port(), "GET / HTTP/1.1\r\n\r\n").body,
            R"({"app":"zelkor-pos","ok":true,"paper":"80","port":17817,"printer":"POS-80"})");
}

TEST_F(PrintServerTest, PrintsTheBodyOnTheConfiguredPrinter) {
  const std::string body("\x1b@receipt\x00\xff\n", 12);
  const RawAnswer answer = http_exchange(port(), print_request(token_header(), body));
  EXPECT_EQ(answer.code, 200);
  EXPECT_EQ(answer.body, R"({"bytes":12,"ok":true,"printer":"Counter"})");
  const auto documents = printer_->documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].printer, "Counter");
  EXPECT_EQ(std::string(documents[0].bytes.begin(), documents[0].bytes.end()), body);
}

TEST_F(PrintServerTest, TokenCases) {
  const std::string bearer = "Authorization: Bearer " + std::string(kToken) + "\r\n";
  struct Case {
    std::string headers;
    int code;
  };
  const std::vector<Case> cases = {
      {token_header(), 200},
      {"X-POS-TOKEN: " + std::string(kToken) + "\r\n", 200},
      {"x-pos-token : " + std::string(kToken) + "\r\n", 200},
      {"X-Pos-Token:   " + std::string(kToken) + "  \r\n", 200},
      {bearer, 200},
      // An empty token header still decides, over a correct bearer token.
      {"X-Pos-Token:\r\n" + bearer, 401},
      {"Authorization: bearer " + std::string(kToken) + "\r\n", 401},
      {"Authorization: Bearer  " + std::string(kToken) + "x\r\n", 401},
      {"X-Pos-Token: " + std::string(kToken.substr(1)) + "\r\n", 401},
      {"X-Pos-Token: " + std::string(kToken) + "0\r\n", 401},
      {"", 401},
      // The second token header is never looked at.
      {"X-Pos-Token: wrong\r\n" + token_header(), 401},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(http_exchange(port(), print_request(c.headers, "x")).code, c.code) << c.headers;
  }
  EXPECT_EQ(printer_->document_count(), 5u);
}

TEST_F(PrintServerTest, UnreadableSettingsOrAnEmptyTokenRefuseEveryPrint) {
  PrintSettings no_token = test_settings();
  no_token.local_print_token.clear();
  settings_->set(no_token);
  EXPECT_EQ(http_exchange(port(), print_request("X-Pos-Token:\r\n", "x")).code, 401);
  settings_->set(test_settings());
  settings_->fail_loads(true);
  EXPECT_EQ(http_exchange(port(), print_request(token_header(), "x")).code, 401);
  EXPECT_EQ(printer_->document_count(), 0u);
}

TEST_F(PrintServerTest, DeclaredLengthCases) {
  struct Case {
    std::string length_header;  // empty: none sent
    std::string body;
    int code;
  };
  const std::vector<Case> cases = {
      {"Content-Length: +5\r\n", "hello", 200},
      {"Content-Length: 005\r\n", "hello", 200},
      {"Content-Length: -5\r\n", "hello", 400},
      {"Content-Length: 0x5\r\n", "hello", 400},
      {"Content-Length: 5.0\r\n", "hello", 400},
      {"Content-Length: 5 5\r\n", "hello", 400},
      {"Content-Length:\r\n", "hello", 400},
      {"Content-Length: 0\r\n", "", 400},
      {"Content-Length: 18446744073709551616\r\n", "hello", 400},
      {"", "hello", 400},
      // Chunked framing is not understood, with or without a length.
      {"Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n0\r\n\r\n", 400},
      {"Transfer-Encoding: chunked\r\nContent-Length: 15\r\n", "5\r\nhello\r\n0\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    const std::string request =
        "POST /print HTTP/1.1\r\n" + token_header() + c.length_header + "\r\n" + c.body;
    const RawAnswer answer = http_exchange(port(), request, true);
    EXPECT_EQ(answer.code, c.code) << c.length_header;
    if (c.code == 400) {
      EXPECT_EQ(answer.body, "{\"message\":\"محتوای چاپ خالی است.\",\"ok\":false}");
    }
  }
  const auto documents = printer_->documents();
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(std::string(documents[0].bytes.begin(), documents[0].bytes.end()), "hello");
}

TEST_F(PrintServerTest, TokenIsCheckedBeforeTheLength) {
  const std::string request = "POST /print HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n";
  EXPECT_EQ(http_exchange(port(), request).code, 401);
}

TEST_F(PrintServerTest, SizeLimitIsTwoMebibytes) {
  const std::string largest(2097152, 'A');
  const RawAnswer accepted = http_exchange(port(), print_request(token_header(), largest));
  EXPECT_EQ(accepted.code, 200);
  EXPECT_EQ(accepted.body, R"({"bytes":2097152,"ok":true,"printer":"Counter"})");

  // One byte more is refused, and the answer reaches a client that sent the whole body.
  const RawAnswer refused = http_exchange(port(), print_request(token_header(), largest + "B"));
  EXPECT_EQ(refused.code, 413);
  EXPECT_EQ(refused.body, "{\"message\":\"محتوای چاپ بیش از حد بزرگ است.\",\"ok\":false}");
  ASSERT_EQ(printer_->document_count(), 1u);
  EXPECT_EQ(printer_->documents()[0].bytes.size(), 2097152u);
}

TEST_F(PrintServerTest, ShortBodyPrintsNothingAndExtraBytesAreIgnored) {
  const std::string head =
      "POST /print HTTP/1.1\r\n" + token_header() + "Content-Length: 10\r\n\r\n";
  EXPECT_EQ(http_exchange(port(), head + "1234", true).code, 400);
  EXPECT_EQ(http_exchange(port(), head, true).code, 400);
  EXPECT_EQ(printer_->document_count(), 0u);

  const RawAnswer answer = http_exchange(port(), head + "0123456789EXTRA", true);
  EXPECT_EQ(answer.code, 200);
  ASSERT_EQ(printer_->document_count(), 1u);
  const auto bytes = printer_->documents()[0].bytes;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
}

// The head limit counts the whole head: the request line, every header, their line ends and the
// blank line that ends it. The body bytes that come in the same read do not count.
TEST_F(PrintServerTest, HeadLimit) {
  // A print request whose head is exactly `size` bytes long, followed by its body.
  const auto padded_print = [](std::size_t size, const std::string& body) {
    std::string head = "POST /print HTTP/1.1\r\n" + token_header() +
                       "Content-Length: " + std::to_string(body.size()) + "\r\nX-Pad: ";
    head += std::string(size - head.size() - 4, 'p') + "\r\n\r\n";
    return head + body;
  };
  struct Case {
    std::string name;
    std::string request;
    int code;
  };
  const std::string body(3000, 'b');
  const std::vector<Case> cases = {
      {"no end of head past the limit", "GET /health HTTP/1.1\r\nX-Pad: " + std::string(17000, 'p'),
       431},
      {"a head of exactly the limit", padded_print(16384, "receipt"), 200},
      {"a head one byte past the limit", padded_print(16385, "receipt"), 431},
      {"a head well past the limit that ends in the same read", padded_print(16900, "r"), 431},
      {"a head under the limit whose body takes the buffer past it", padded_print(16300, body),
       200},
  };
  for (const Case& c : cases) {
    const RawAnswer answer = http_exchange(port(), c.request);
    EXPECT_EQ(answer.code, c.code) << c.name;
    if (c.code == 431) {
      EXPECT_EQ(answer.body, "{\"message\":\"هدر درخواست بزرگ است.\",\"ok\":false}") << c.name;
    }
  }
  EXPECT_EQ(printer_->document_count(), 2u);
}

TEST_F(PrintServerTest, PrinterFailureAnswers500WithItsText) {
  printer_->fail_with(AppError::validation("چاپگر باز نشد: offline"));
  const RawAnswer answer = http_exchange(port(), print_request(token_header(), "x"));
  EXPECT_EQ(answer.code, 500);
  EXPECT_EQ(answer.text.substr(0, 38), "HTTP/1.1 500 Internal Server Error\r\nAc");
  EXPECT_EQ(answer.body, "{\"message\":\"چاپگر باز نشد: offline\",\"ok\":false}");
}

TEST_F(PrintServerTest, ClientsThatLeaveEarlyDoNotStopTheServer) {
  {
    // Hangs up in the middle of the head, before reading anything.
    LoopbackClient client(port());
    client.send("POST /print HTTP/1.1\r\nContent-");
  }
  {
    // Sends a whole request and closes without reading the answer.
    LoopbackClient client(port());
    client.send(print_request(token_header(), std::string(100000, 'z')));
  }
  EXPECT_EQ(http_exchange(port(), "GET /health HTTP/1.1\r\n\r\n").code, 200);
}

TEST_F(PrintServerTest, SilentClientIsCutOffWithoutAnAnswer) {
  LocalPrintServerOptions options;
  options.io_timeout = 100ms;
  start(options);
  LoopbackClient silent(port());
  silent.send("POST /print HTTP/1.1\r\n");
  const RawAnswer answer = silent.read_answer();
  EXPECT_TRUE(answer.text.empty());
  EXPECT_EQ(http_exchange(port(), "GET /health HTTP/1.1\r\n\r\n").code, 200);
  const auto lines = log_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("local print request failed: ", 0), 0u) << lines[0];
}

TEST_F(PrintServerTest, WholeRequestDeadlineEndsATrickle) {
  LocalPrintServerOptions options;
  options.request_deadline = 300ms;
  start(options);
  LoopbackClient trickle(port());
  // Each byte comes well within the per-read time-out; the whole request never ends.
  std::string sent;
  for (int i = 0; i < 200 && trickle.send("a"); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(trickle.read_answer().text.empty());
}

TEST_F(PrintServerTest, BeyondTheCapTheLongestWaitingHeadGivesItsPlace) {
  LocalPrintServerOptions options;
  options.max_connections = 2;
  start(options);
  LoopbackClient first(port()), second(port());
  first.send("GET");
  second.send("GET");
  // Both places are taken by connections that never finish their head: the oldest is closed
  // unanswered, and the new request is served in its place.
  const RawAnswer third = http_exchange(port(), "GET /health HTTP/1.1\r\n\r\n");
  EXPECT_EQ(third.code, 200);
  EXPECT_TRUE(first.read_answer().text.empty());
  // Making room is not a failure of the connection that gave its place.
  EXPECT_TRUE(log_lines().empty());
  second.send(" /health HTTP/1.1\r\n\r\n");
  EXPECT_EQ(second.read_answer().code, 200);
}

// However many connections a client holds beyond every place of the server, and however slowly
// it sends, a print is served and printed once: idle connections (a browser's spare ones, a
// program that opens and never sends), heads that never end, prints whose body never ends (from
// a page that holds the token), answers never read to their close.
TEST_F(PrintServerTest, APrintIsServedBehindEightyConnectionsThatWaitOnTheirClient) {
  enum class Holder { idle, slow_head, slow_body, answered };
  const std::string slow_body = "POST /print HTTP/1.1\r\n" + token_header() +
                                "Content-Length: 100\r\n\r\nfirst bytes of a long body";
  for (const Holder holder :
       {Holder::idle, Holder::slow_head, Holder::slow_body, Holder::answered}) {
    printer_ = std::make_shared<FakeRawPrinter>();
    start({});
    std::vector<std::unique_ptr<LoopbackClient>> held;
    for (int i = 0; i < 80; ++i) {
      held.push_back(std::make_unique<LoopbackClient>(port()));
      LoopbackClient& client = *held.back();
      ASSERT_TRUE(client.connected()) << i;
      if (holder == Holder::slow_head) client.send("POST /print HTTP/1.1\r\nX-Pos-To");
      if (holder == Holder::slow_body) client.send(slow_body);
      // Answered, and kept open: the server lingers until the client closes.
      if (holder == Holder::answered) {
        client.send("GET /health HTTP/1.1\r\n\r\n");
        EXPECT_EQ(client.read_answer().code, 200) << i;
      }
    }
    // The places are all taken: the sixteen beyond them have given theirs.
    if (holder != Holder::answered) test_support::wait_for_closed(held, 16);
    const RawAnswer printed = http_exchange(port(), print_request(token_header(), "receipt"));
    EXPECT_EQ(printed.code, 200) << static_cast<int>(holder) << printed.text;
    ASSERT_EQ(printer_->document_count(), 1u) << static_cast<int>(holder);
    EXPECT_EQ(printer_->documents()[0].bytes.size(), 7u);
  }
}

TEST_F(PrintServerTest, ARepeatedLengthIsRefusedWhole) {
  for (const std::string lengths :
       {"Content-Length: 5\r\nContent-Length: 5\r\n", "Content-Length: 3\r\nContent-Length: 5\r\n",
        "Content-Length: 5\r\ncontent-length: 3\r\n"}) {
    const std::string request = "POST /print HTTP/1.1\r\n" + token_header() + lengths + "\r\nhello";
    const RawAnswer answer = http_exchange(port(), request, true);
    EXPECT_EQ(answer.code, 400) << lengths;
    EXPECT_EQ(answer.body, "{\"message\":\"طول محتوای چاپ بیش از یک بار آمده است.\",\"ok\":false}")
        << lengths;
  }
  EXPECT_EQ(printer_->document_count(), 0u);
}

TEST_F(PrintServerTest, PortIsTakenOnlyOnceAndFreedAtOnceOnStop) {
  const std::uint16_t taken = port();
  auto second = LocalPrintServer::start(taken, settings_, printer_);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().rfind(
                "local print server could not bind 127.0.0.1:" + std::to_string(taken) + ": ", 0),
            0u)
      << second.error();
  // Used, then stopped: the same port binds again straight away.
  EXPECT_EQ(http_exchange(taken, "GET /health HTTP/1.1\r\n\r\n").code, 200);
  server_.reset();
  auto again = LocalPrintServer::start(taken, settings_, printer_);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(http_exchange(taken, "GET /health HTTP/1.1\r\n\r\n").code, 200);
}

}  // namespace
}  // namespace zelkor
