#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "raw_http_client.h"

namespace zelkor::test_support {
namespace {

using nlohmann::json;

// The program prints its base address first, serves the seeded menu, and ends cleanly on SIGTERM.
TEST(TestServerProgram, PrintsBaseAddressServesAndStopsOnSigterm) {
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::execl(ZELKOR_TEST_SERVER_PROGRAM, ZELKOR_TEST_SERVER_PROGRAM, "--port", "0", "--seed-menu",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  FILE* lines = ::fdopen(out[0], "r");
  ASSERT_NE(lines, nullptr);
  char buffer[256] = {};
  ASSERT_NE(std::fgets(buffer, sizeof buffer, lines), nullptr);
  const std::string first = buffer;
  ASSERT_NE(std::fgets(buffer, sizeof buffer, lines), nullptr);
  const std::string second = buffer;
  std::fclose(lines);

  const std::string prefix = "http://127.0.0.1:";
  ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
  const auto port = static_cast<std::uint16_t>(std::stoi(first.substr(prefix.size())));
  EXPECT_EQ(second.rfind("public_key ", 0), 0u) << second;

  const json login = {{"app_version", "1.0.10"},
                      {"business_id", nullptr},
                      {"device_uuid", "0b7e3f7a-4a1c-4d2e-9f00-1234567890ab"},
                      {"password", "secret"},
                      {"platform", "windows"},
                      {"username", "cashier"}};
  auto answer =
      raw_http_exchange(port, http_request_text("POST", "/api/v1/pos/auth/login", login.dump()));
  ASSERT_TRUE(answer);
  const std::string token = answer->json()["data"]["token"];
  answer = raw_http_exchange(
      port, http_request_text("GET", "/api/v1/pos/catalog/snapshot", std::nullopt, token));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->json()["data"]["menu"].size(), 4u);

  ASSERT_EQ(::kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace zelkor::test_support
