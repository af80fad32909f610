// Shared helpers of the register-state tests: a real encrypted store in a fresh temporary
// folder, the project's test server on 127.0.0.1 sharing a manual clock with the register, and
// an AppState built over both the way setup builds it. restart() drops the state and the store
// and opens them again from the same files, as a new process would.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "api/api_client.h"
#include "api/http_library.h"
#include "core/clock.h"
#include "core/random.h"
#include "platform/fake_data_protection.h"
#include "service/app_state.h"
#include "service/sign_in.h"
#include "storage/connection.h"
#include "storage/statement.h"
#include "storage/storage.h"
#include "test_server.h"

namespace zelkor::state_test {

namespace ts = test_support;

inline std::filesystem::path make_temp_folder(const std::string& tag) {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("ZELKOR_TEST_TMP");
  std::filesystem::path root = base != nullptr ? base : std::filesystem::temp_directory_path();
  const auto dir = root / ("state-" + tag + "-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter.fetch_add(1)));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// 2025-03-01T10:00:00Z
inline constexpr std::int64_t kStartUnix = 1740823200;

class StateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(init_http_library());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = make_temp_folder(std::string(info->test_suite_name()) + "-" + info->name());
    ts::TestServerOptions server_options;
    server_options.clock = &clock_;
    server_options.seed_menu = true;
    auto started = ts::TestServer::start(server_options);
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
    open_state();
  }

  void TearDown() override {
    state_.reset();
    store_.reset();
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The options the next state is built with.
  virtual AppStateOptions options() const { return {}; }

  void open_state() {
    auto store = open_storage(dir_ / "pos.sqlite3", dir_ / "db.key",
                              StorageSeams{protection_, random_, clock_});
    ASSERT_TRUE(store) << store.error().payload();
    store_ = std::move(*store);
    auto client = new_api_client(server_ ? server_->base_url() : "http://127.0.0.1:9");
    ASSERT_TRUE(client) << client.error().payload();
    state_ = new_app_state(store_, std::move(*client), AppStateSeams{clock_, random_}, options());
  }

  // A new process on the same files: the state and the store are dropped and opened again.
  void restart() {
    state_.reset();
    store_.reset();
    open_state();
  }

  Result<StatusView> login(std::string_view pin = "1234", std::string_view user = "cashier",
                           std::string_view password = "secret") {
    return sign_in_online(*state_, SignInRequest{user, password, pin, std::nullopt});
  }

  AppState& state() { return *state_; }
  Storage& store() { return *store_; }
  ts::TestServer& server() { return *server_; }

  std::int64_t count(const std::string& sql) {
    auto r = store_->with_connection([&](Connection& c) -> DbResult<std::int64_t> {
      auto stmt = Statement::prepare(c, sql);
      if (!stmt) return fail(stmt.error());
      return query_count(*stmt);
    });
    EXPECT_TRUE(r) << (r ? "" : r.error().message);
    return r ? *r : -1;
  }

  void exec(const std::string& sql) {
    auto r = store_->with_connection([&](Connection& c) { return c.exec(sql); });
    ASSERT_TRUE(r) << r.error().message << "\n" << sql;
  }

  ManualClock clock_{from_unix_seconds(kStartUnix), 1'000'000};
  SequenceRandom random_{7};
  FakeDataProtection protection_;
  std::filesystem::path dir_;
  std::unique_ptr<ts::TestServer> server_;
  std::shared_ptr<Storage> store_;
  std::unique_ptr<AppState> state_;
};

}  // namespace zelkor::state_test
