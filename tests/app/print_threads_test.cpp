// The program's print services started and stopped again and again over a real store: with the
// print port free and taken, while commands run and while the print server is being asked.
// Every thread the services start is joined by stop(); the sanitizer builds (address, undefined
// behaviour, thread) watch for what outlives its objects.
#include "app/print_threads.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "raw_http_client.h"

namespace zelkor::app_test {
namespace {

// A port held by a listening socket of the test's own, as a cashier already running would.
class TakenPort {
 public:
  TakenPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(fd_, 4) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
      port_ = ntohs(addr.sin_port);
    }
  }
  ~TakenPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  TakenPort(const TakenPort&) = delete;
  TakenPort& operator=(const TakenPort&) = delete;
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

class PrintThreadsTest : public AppTest {};

TEST_F(PrintThreadsTest, StartAndStopAgainAndAgainWithThePortFreeAndTakenWhileCommandsRun) {
  login();
  const TakenPort taken;
  ASSERT_NE(taken.port(), 0);
  const json item = ok("menu")[0];

  // Commands keep running on their own thread through every start and stop: a menu change (a
  // write with its outbox row), the print settings and the ledger.
  std::atomic<bool> done{false};
  std::atomic<int> commands_run{0};
  std::thread commands([&] {
    while (!done) {
      const std::int64_t price = 1000 + commands_run % 7;
      auto answer = dispatch_command(registry_, "update_menu_price",
                                     {{"itemId", item["id"]}, {"price", price}});
      EXPECT_TRUE(answer && answer->resolved) << (answer ? answer->json : "not handled");
      (void)dispatch_command(registry_, "print_settings", json::object());
      (void)dispatch_command(registry_, "today", json::object());
      ++commands_run;
    }
  });

  while (commands_run == 0) std::this_thread::yield();  // the commands are under way

  constexpr int kRounds = 24;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const bool port_taken = round % 2 == 1;
    PrintThreadsOptions options;
    options.api_base = server_->base_url();
    options.port = port_taken ? taken.port() : 0;
    options.printer = printer_;
    std::vector<std::string> lines;
    std::mutex lines_mutex;
    options.log = [&](std::string_view text) {
      std::lock_guard lock(lines_mutex);
      lines.emplace_back(text);
    };
    auto started = start_print_threads(registry_, options);
    ASSERT_TRUE(started) << started.error().text;
    std::unique_ptr<PrintThreads> threads = std::move(*started);
    ASSERT_TRUE(threads);
    if (port_taken) {
      EXPECT_FALSE(threads->server_port());
      ASSERT_TRUE(threads->server_failure());
      EXPECT_NE(threads->server_failure()->find(std::to_string(taken.port())), std::string::npos);
    } else {
      ASSERT_TRUE(threads->server_port());
      EXPECT_FALSE(threads->server_failure());
      // A request that may still be in flight when the services stop.
      std::thread asker([port = *threads->server_port()] {
        (void)ts::raw_http_exchange(port, "GET /health HTTP/1.1\r\nHost: x\r\n\r\n",
                                    std::chrono::seconds(5));
      });
      if (round % 4 == 0) {
        auto health = ts::raw_http_exchange(*threads->server_port(),
                                            "GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
      }
      threads->stop();
      asker.join();
    }
    threads.reset();
  }
  done = true;
  commands.join();
}

// A free loopback port: held by a listener of the test's own for a moment, then given back.
std::uint16_t free_port() {
  const TakenPort probe;
  return probe.port();
}

// The stored local print port held by another program: the print server does not start, the
// register goes on, and the printer settings answers (read and save alike) say which port could
// not be bound and why. Saving the taken port again changes nothing; saving a free one starts
// the server on it at once. A start on a free stored port says nothing.
TEST_F(PrintThreadsTest, APortTakenIsToldByThePrinterSettingsAndAFreeOneSavedTakesEffect) {
  login();
  const TakenPort taken;
  ASSERT_NE(taken.port(), 0);
  EXPECT_EQ(ok("print_settings")["local_print_failure"], json(nullptr)) << "not started yet";
  const auto save_port = [this](std::uint16_t port) {
    json settings = ok("print_settings");
    settings["local_print_port"] = port;
    return ok("save_print_settings", {{"settings", settings}});
  };

  for (const bool port_taken : {true, false, true}) {
    SCOPED_TRACE(port_taken);
    const std::uint16_t stored = port_taken ? taken.port() : free_port();
    save_port(stored);
    PrintThreadsOptions options;
    options.api_base = server_->base_url();
    options.printer = printer_;
    options.log = [](std::string_view) {};
    auto started = start_print_threads(registry_, options);
    ASSERT_TRUE(started) << started.error().text;
    std::unique_ptr<PrintThreads> threads = std::move(*started);
    ASSERT_TRUE(threads);

    const json settings = ok("print_settings");
    const json saved = save_port(stored);
    for (const json& answer : {settings, saved}) {
      // The stored members come first, as they always did; the failure is one member more.
      ASSERT_TRUE(answer.contains("local_print_token"));
      EXPECT_EQ(answer.size(), 10u);
      EXPECT_EQ(answer["local_print_port"], stored);
      const json& failure = answer["local_print_failure"];
      if (!port_taken) {
        EXPECT_EQ(failure, json(nullptr));
        continue;
      }
      ASSERT_TRUE(failure.is_object()) << answer.dump();
      EXPECT_EQ(failure["port"], stored);
      EXPECT_EQ(failure["detail"], *threads->server_failure());
      EXPECT_NE(failure["detail"].get<std::string>().find(std::to_string(stored)),
                std::string::npos);
    }
    // The register goes on without its print server: an expense is recorded.
    const json expense =
        ok("create_expense", {{"amount", 25000}, {"category", "خرید"}, {"description", ""}});
    EXPECT_EQ(expense["kind"], "expense") << expense.dump();

    // Another port saved: the server runs on it (or, already serving, keeps its port until the
    // next start).
    const std::uint16_t other = free_port();
    const json moved = save_port(other);
    EXPECT_EQ(moved["local_print_port"], other);
    EXPECT_EQ(moved["local_print_failure"], json(nullptr));
    EXPECT_FALSE(threads->server_failure());
    const std::uint16_t serving = port_taken ? other : stored;
    EXPECT_EQ(threads->server_port(), serving);
    auto health = ts::raw_http_exchange(serving, "GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    threads->stop();
  }
}

}  // namespace
}  // namespace zelkor::app_test
