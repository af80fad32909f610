// The local print server printing through a private cupsd that is frozen (SIGSTOP): a print
// that cannot get through is answered with its failure within the request's deadline, prints
// beyond the server's few print places are refused at once, the status route keeps answering
// while prints hang, and prints go through again once cupsd resumes.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "loopback_client.h"
#include "print_server/local_print_server.h"
#include "printing/cups_raw_printer.h"
#include "printing/printing_texts.h"
#include "testing/raw_socket_printer.h"
#include "testing/test_cupsd.h"

namespace zelkor {
namespace {

using test_support::FrozenCupsd;
using test_support::http_exchange;
using test_support::RawAnswer;
using test_support::RawSocketPrinter;
using test_support::TestCupsd;
using test_support::TestSettingsSource;
using namespace std::chrono_literals;

constexpr std::string_view kToken = "stall-token";
// Far beyond any limit of these tests: only there so that a hang fails instead of blocking.
constexpr auto kHangBound = 60s;
constexpr auto kDelivery = 30s;

std::string print_request(std::string_view body) {
  return "POST /print HTTP/1.1\r\nX-Pos-Token: " + std::string(kToken) +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Limits far too long for any test: only the server's own deadline ends a stuck print.
CupsLimits patient_limits() {
  CupsLimits limits;
  limits.request = 600s;
  limits.cancel = 500ms;
  limits.whole = 600s;
  return limits;
}

class StalledPrintServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZELKOR_REQUIRE_CUPSD();
    ASSERT_TRUE(TestCupsd::add_raw_queue(queue_, device_.port()));
    PrintSettings settings;
    settings.printer_name = queue_;
    settings.local_print_token = std::string(kToken);
    settings_ = std::make_shared<TestSettingsSource>(settings);
  }

  std::unique_ptr<LocalPrintServer> start(LocalPrintServerOptions options) {
    options.log = [](std::string_view) {};
    auto started = LocalPrintServer::start(
        0, settings_, std::make_shared<CupsRawPrinter>(patient_limits()), std::move(options));
    EXPECT_TRUE(started) << started.error();
    return started ? std::move(*started) : nullptr;
  }

  const std::string queue_ = "server-stall";
  RawSocketPrinter device_;
  std::shared_ptr<TestSettingsSource> settings_;
};

TEST_F(StalledPrintServerTest, StuckPrintIsAnsweredWithinTheRequestDeadline) {
  LocalPrintServerOptions options;
  options.request_deadline = 3s;
  const auto server = start(options);
  ASSERT_TRUE(server);
  {
    FrozenCupsd frozen;
    ASSERT_TRUE(frozen.frozen());
    // The client waits at most half a minute (its own receive limit), far less than the
    // printer's limits: an answer at all means the request's deadline ended the print.
    const RawAnswer answer = http_exchange(server->port(), print_request("stuck"));
    EXPECT_EQ(answer.code, 500);
    // The Persian reason alone: the system's words stay out of the answer's message.
    const std::string expected = "{\"message\":\"" + std::string(kPrinterOpenFailed) +
                                 std::string(kPrintServiceTimedOut) + ".\",\"ok\":false}";
    EXPECT_EQ(answer.body, expected);
  }
  const RawAnswer answer = http_exchange(server->port(), print_request("after"));
  EXPECT_EQ(answer.code, 200) << answer.body;
  const auto received = device_.next_document(kDelivery);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(text_of(*received), "after");
}

TEST_F(StalledPrintServerTest, StatusAnswersWhilePrintsHangAndTheyFinishOnceCupsResumes) {
  // As many prints as connections: without a separate limit on prints, the hanging ones
  // would hold every connection and the status request would be closed unanswered.
  constexpr std::size_t kConnections = 8;
  constexpr std::size_t kPrintPlaces = 2;
  LocalPrintServerOptions options;
  options.max_connections = kConnections;
  options.max_prints = kPrintPlaces;
  const auto server = start(options);
  ASSERT_TRUE(server);
  const std::uint16_t port = server->port();

  FrozenCupsd frozen;
  ASSERT_TRUE(frozen.frozen());
  std::vector<std::future<RawAnswer>> prints;
  for (std::size_t i = 0; i < kConnections; ++i) {
    prints.push_back(std::async(std::launch::async, [port, i] {
      return http_exchange(port, print_request("print " + std::to_string(i)));
    }));
  }
  // The prints beyond the places come back at once, refused; the others hang in cupsd.
  const std::string busy =
      "{\"message\":\"" + std::string(kPrinterOpenFailed) + "چاپگر مشغول است.\",\"ok\":false}";
  std::vector<std::future<RawAnswer>> hanging;
  std::size_t refused = 0;
  const auto give_up = std::chrono::steady_clock::now() + kHangBound;
  while (refused < kConnections - kPrintPlaces && std::chrono::steady_clock::now() < give_up) {
    for (auto& print : prints) {
      if (!print.valid() || print.wait_for(10ms) != std::future_status::ready) continue;
      const RawAnswer answer = print.get();
      EXPECT_EQ(answer.code, 500);
      EXPECT_EQ(answer.body, busy);
      ++refused;
    }
  }
  for (auto& print : prints) {
    if (print.valid()) hanging.push_back(std::move(print));
  }
  ASSERT_EQ(refused, kConnections - kPrintPlaces);
  ASSERT_EQ(hanging.size(), kPrintPlaces);

  // A refused print's connection is let go once its client has read the answer; the status
  // route gets a connection as soon as one is free.
  RawAnswer status;
  const auto status_bound = std::chrono::steady_clock::now() + kHangBound;
  while (status.code != 200 && std::chrono::steady_clock::now() < status_bound) {
    status = http_exchange(port, "GET /health HTTP/1.1\r\n\r\n");
    if (status.code != 200) std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(status.code, 200);
  for (auto& print : hanging) {
    EXPECT_EQ(print.wait_for(0s), std::future_status::timeout) << "a print did not hang";
  }

  frozen.thaw();
  std::vector<std::string> printed;
  for (auto& print : hanging) {
    ASSERT_EQ(print.wait_for(kHangBound), std::future_status::ready);
    const RawAnswer answer = print.get();
    EXPECT_EQ(answer.code, 200) << answer.body;
  }
  for (std::size_t i = 0; i < kPrintPlaces; ++i) {
    const auto received = device_.next_document(kDelivery);
    ASSERT_TRUE(received.has_value()) << "a print that hung never reached the printer";
    printed.push_back(text_of(*received));
  }
  for (const std::string& text : printed) EXPECT_EQ(text.rfind("print ", 0), 0u) << text;
}

}  // namespace
}  // namespace zelkor
