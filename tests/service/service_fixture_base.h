// The base of the cashier operations' fixtures: a real encrypted store in a fresh temporary
// folder, a manual clock shared by the register (and, when started, the project's test server
// on 127.0.0.1), an AppState built over the store the way setup builds it, and the store
// probes. Each fixture chooses its start time, whether a server runs, the random source and
// the options; TearDown drops the state, the store and the server, then the folder.
// Thread contract: used from the test's thread; the server serves on its own threads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "api/api_client.h"
#include "api/http_library.h"
#include "core/clock.h"
#include "core/random.h"
#include "service/app_state.h"
#include "storage/storage.h"
#include "test_server.h"
#include "testing/store_probe.h"
#include "testing/temp_store.h"

namespace zelkor::service_test {

namespace ts = test_support;

// Where the register is pointed when no server runs: nothing listens on port 9, so a stray
// server call fails at once.
inline constexpr const char* kNoServerUrl = "http://127.0.0.1:9";

class ServiceTestBase : public ::testing::Test {
 protected:
  explicit ServiceTestBase(std::int64_t start_unix)
      : clock_{from_unix_seconds(start_unix), 1'000'000} {}

  void TearDown() override {
    state_.reset();
    store_.reset();
    server_.reset();
    temp_.reset();
  }

  // Names the test's own folder, "<prefix>-<suite>-<test>-...", made when the store opens.
  void make_folder(const std::string& prefix) { folder_prefix_ = prefix; }

  // The test server on the register's clock, with its menu seeded.
  void start_server() {
    ASSERT_TRUE(init_http_library());
    ts::TestServerOptions server_options;
    server_options.clock = &clock_;
    server_options.seed_menu = true;
    auto started = ts::TestServer::start(server_options);
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
  }

  // Opens the store in the folder (a TempStore on the fixture's clock) with `random` as its
  // random source; once open, it is opened again on the same files with the seams of its first
  // opening.
  void open_store(RandomSource& random) {
    if (temp_) {
      auto reopened = temp_->reopen();
      ASSERT_TRUE(reopened) << reopened.error().payload();
      store_ = temp_->shared_store();
      return;
    }
    ts::TempStoreOptions options;
    options.prefix = folder_prefix_;
    options.tag = ts::current_test_tag();
    options.random = &random;
    options.clock = &clock_;
    auto made = ts::TempStore::create(std::move(options));
    ASSERT_TRUE(made) << made.error().payload();
    temp_ = std::move(*made);
    dir_ = temp_->dir();
    store_ = temp_->shared_store();
  }

  // The state over the open store, its client pointed at the server when one runs.
  void open_app_state(RandomSource& random, HttpTimeouts timeouts = {},
                      AppStateOptions options = {}) {
    auto client = new_api_client(server_ ? server_->base_url() : kNoServerUrl, timeouts);
    ASSERT_TRUE(client) << client.error().payload();
    state_ = new_app_state(store_, std::move(*client), AppStateSeams{clock_, random}, options);
  }

  AppState& state() { return *state_; }
  Storage& store() { return *store_; }
  ts::TestServer& server() { return *server_; }

  std::int64_t count(const std::string& sql) { return ts::store_count(*store_, sql); }
  // The first column of the first row as text ("<null>" for NULL, "<no row>" without a row).
  std::string text(const std::string& sql) { return ts::store_text(*store_, sql); }
  void exec(const std::string& sql) { ts::store_exec(*store_, sql); }

  ManualClock clock_;
  SequenceRandom random_{7};
  std::string folder_prefix_ = "service";
  std::unique_ptr<ts::TempStore> temp_;
  std::filesystem::path dir_;
  std::unique_ptr<ts::TestServer> server_;
  std::shared_ptr<Storage> store_;
  std::unique_ptr<AppState> state_;
};

}  // namespace zelkor::service_test
