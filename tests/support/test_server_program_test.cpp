#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "raw_http_client.h"

namespace zelkor::test_support {
namespace {

using nlohmann::json;

// A started test server program: its process and the port of the base address it printed (0
// when it printed none, e.g. after a usage error).
struct Program {
  pid_t pid = -1;
  std::uint16_t port = 0;
  std::string second_line;
};

Program start_program(std::vector<std::string> args) {
  Program program;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return program;
  program.pid = ::fork();
  if (program.pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    std::vector<char*> argv = {const_cast<char*>(ZELKOR_TEST_SERVER_PROGRAM)};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(ZELKOR_TEST_SERVER_PROGRAM, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  FILE* lines = ::fdopen(out[0], "r");
  char buffer[256] = {};
  const std::string prefix = "http://127.0.0.1:";
  if (lines != nullptr && std::fgets(buffer, sizeof buffer, lines) != nullptr &&
      std::string(buffer).rfind(prefix, 0) == 0) {
    program.port = static_cast<std::uint16_t>(std::stoi(std::string(buffer).substr(prefix.size())));
    if (std::fgets(buffer, sizeof buffer, lines) != nullptr) program.second_line = buffer;
  }
  if (lines != nullptr) std::fclose(lines);
  return program;
}

// Stops the program with SIGTERM (when it still runs) and gives its exit status, -1 when it did
// not exit normally.
int stop_program(const Program& program, bool terminate = true) {
  if (terminate) ::kill(program.pid, SIGTERM);
  int status = 0;
  if (::waitpid(program.pid, &status, 0) != program.pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string login_token(std::uint16_t port) {
  const json login = {{"app_version", "1.0.10"},
                      {"business_id", nullptr},
                      {"device_uuid", "0b7e3f7a-4a1c-4d2e-9f00-1234567890ab"},
                      {"password", "secret"},
                      {"platform", "windows"},
                      {"username", "cashier"}};
  auto answer =
      raw_http_exchange(port, http_request_text("POST", "/api/v1/pos/auth/login", login.dump()));
  return answer ? answer->json()["data"].value("token", "") : "";
}

// The program prints its base address first, serves the seeded menu, and ends cleanly on SIGTERM.
TEST(TestServerProgram, PrintsBaseAddressServesAndStopsOnSigterm) {
  const Program program = start_program({"--port", "0", "--seed-menu"});
  ASSERT_GT(program.pid, 0);
  ASSERT_NE(program.port, 0);
  EXPECT_EQ(program.second_line.rfind("public_key ", 0), 0u) << program.second_line;

  const std::string token = login_token(program.port);
  ASSERT_FALSE(token.empty());
  auto answer = raw_http_exchange(
      program.port, http_request_text("GET", "/api/v1/pos/catalog/snapshot", std::nullopt, token));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->json()["data"]["menu"].size(), 4u);
  EXPECT_EQ(stop_program(program), 0);
}

// Without --panel the program serves no panel description; --panel names the variant served,
// and an unknown one is a usage error.
TEST(TestServerProgram, PanelOptionChoosesTheDescriptionVariant) {
  struct Case {
    std::vector<std::string> args;
    int bootstrap_status;  // 0: the program refuses to start
  };
  const Case cases[] = {
      {{}, 503},
      {{"--panel", "all_active"}, 200},
      {{"--panel", "settings_only"}, 200},
      {{"--panel", "none"}, 503},
      {{"--panel", "sometimes"}, 0},
      {{"--panel"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no --panel" : c.args.back());
    const Program program = start_program(c.args);
    ASSERT_GT(program.pid, 0);
    if (c.bootstrap_status == 0) {
      EXPECT_EQ(program.port, 0);
      EXPECT_EQ(stop_program(program, false), 2);
      continue;
    }
    ASSERT_NE(program.port, 0);
    const auto answer =
        raw_http_exchange(program.port, http_request_text("GET", "/api/v1/pos/panel/cafe/bootstrap",
                                                          std::nullopt, login_token(program.port)));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.bootstrap_status) << answer->body;
    EXPECT_EQ(stop_program(program), 0);
  }
}

// A hung program leaves API requests unanswered while its control routes answer, goes on when
// resumed, and still ends cleanly on SIGTERM with a request waiting.
TEST(TestServerProgram, HangsOnTheControlRouteAndStillStopsOnSigterm) {
  const Program program = start_program({"--control"});
  ASSERT_GT(program.pid, 0);
  ASSERT_NE(program.port, 0);
  const std::string token = login_token(program.port);
  const auto control = [&](std::string_view method, std::string_view route) {
    return raw_http_exchange(
        program.port,
        http_request_text(method, "/__control/" + std::string(route),
                          method == "POST" ? std::optional<std::string>("{}") : std::nullopt));
  };
  const auto heartbeat = [&](std::chrono::milliseconds patience) {
    return raw_http_exchange(
        program.port, http_request_text("POST", "/api/v1/pos/devices/heartbeat", "{}", token),
        patience);
  };
  constexpr std::chrono::milliseconds kGiveUp{300};

  auto answer = control("POST", "hang");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->json()["hung"], true);
  auto unanswered = heartbeat(kGiveUp);
  ASSERT_FALSE(unanswered);
  EXPECT_EQ(unanswered.error(), RawHttpFailure::timed_out);
  answer = control("GET", "settings");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);

  ASSERT_TRUE(control("POST", "resume"));
  const auto answered = heartbeat(std::chrono::seconds(60));
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200);

  ASSERT_TRUE(control("POST", "hang"));
  unanswered = heartbeat(kGiveUp);
  ASSERT_FALSE(unanswered);
  EXPECT_EQ(unanswered.error(), RawHttpFailure::timed_out);
  EXPECT_EQ(stop_program(program), 0);
}

}  // namespace
}  // namespace zelkor::test_support
