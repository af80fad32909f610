// Shared helpers of the sync tests: a real encrypted store in a fresh temporary folder, the
// project's test server on 127.0.0.1 sharing a manual clock with the register, an AppState over
// both, an online login through the real sign-in, and small readers of the outbox and documents.
// Thread contract: used from the test's thread; the server serves on its own threads.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "api/http_library.h"
#include "core/clock.h"
#include "core/random.h"
#include "platform/fake_data_protection.h"
#include "service/app_state.h"
#include "service/sign_in.h"
#include "storage/connection.h"
#include "storage/document_store.h"
#include "storage/records.h"
#include "storage/session_store.h"
#include "storage/statement.h"
#include "storage/storage.h"
#include "test_server.h"

namespace zelkor::sync_test {

namespace ts = test_support;
using nlohmann::json;

inline std::filesystem::path make_temp_folder(const std::string& tag) {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("ZELKOR_TEST_TMP");
  std::filesystem::path root = base != nullptr ? base : std::filesystem::temp_directory_path();
  const auto dir = root / ("sync-" + tag + "-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter.fetch_add(1)));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A lowercase version-4 UUID made from a number, so tests can name their operations.
inline std::string test_uuid(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

// 2026-01-01T00:00:00Z
inline constexpr std::int64_t kStartUnix = 1'767'225'600;
inline constexpr std::int64_t kBusiness = 42;  // the test server's business
inline constexpr std::int64_t kCashier = 7;    // the test server's cashier

class SyncTest : public ::testing::Test {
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

    auto store = open_storage(dir_ / "pos.sqlite3", dir_ / "db.key",
                              StorageSeams{protection_, random_, clock_});
    ASSERT_TRUE(store) << store.error().payload();
    store_ = std::move(*store);
    auto client = new_api_client(server_->base_url(), timeouts());
    ASSERT_TRUE(client) << client.error().payload();
    state_ = new_app_state(store_, std::move(*client), AppStateSeams{clock_, random_});
  }

  void TearDown() override {
    state_.reset();
    store_.reset();
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  virtual HttpTimeouts timeouts() const { return {}; }

  // The cashier signs in online: device session, pinned permit key, register unlocked.
  void login() {
    auto signed_in =
        sign_in_online(*state_, SignInRequest{"cashier", "secret", "1234", std::nullopt});
    ASSERT_TRUE(signed_in) << app_error_text(signed_in.error());
    server_->clear_requests();
  }

  DeviceSession session() {
    auto loaded = load_device_session(*store_);
    EXPECT_TRUE(loaded && loaded->has_value());
    return loaded && loaded->has_value() ? **loaded : DeviceSession{};
  }

  // A local document with its creating operation, as the offline operations write them.
  void add_document(const std::string& uuid, const std::string& kind, json payload,
                    std::int64_t business_id = kBusiness,
                    const std::string& created_at = "2026-01-01T00:00:00Z") {
    LocalDocument doc;
    doc.client_uuid = uuid;
    doc.business_id = business_id;
    doc.device_id = device_uuid();
    doc.user_id = kCashier;
    doc.kind = kind;
    doc.local_number = "N-" + uuid.substr(uuid.size() - 6);
    doc.payload = payload.is_string() ? payload.get<std::string>() : payload.dump();
    doc.total = 1000;
    doc.local_date = "2026-01-01";
    doc.created_at = created_at;
    auto written = insert_document_with_outbox(*store_, doc);
    ASSERT_TRUE(written) << app_error_text(written.error());
  }

  // A queued operation without a document (an edit of an existing one, a menu change).
  void add_operation(const std::string& uuid, const std::string& kind, const json& payload,
                     const std::string& status = "pending", std::int64_t business_id = kBusiness,
                     const std::string& created_at = "2026-01-01T00:00:01Z") {
    exec(
        "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
        "base_version, client_created_at, status, attempts) VALUES ('" +
        uuid + "', " + std::to_string(business_id) + ", '" + device_uuid() + "', " +
        std::to_string(kCashier) + ", '" + kind + "', '" + payload.dump() + "', NULL, '" +
        created_at + "', '" + status + "', 0)");
  }

  std::string device_uuid() {
    auto stored = get_meta(*store_, "device_uuid");
    return stored && stored->has_value() ? **stored : "dev-unknown";
  }

  std::optional<OutboxRecord> outbox_row(const std::string& uuid) {
    auto r = store_->with_connection([&](Connection& c) -> DbResult<std::optional<OutboxRecord>> {
      auto stmt = Statement::prepare(c, std::string("SELECT ") + std::string(kOutboxColumns) +
                                            " FROM outbox WHERE client_uuid = ?1");
      if (!stmt) return fail(stmt.error());
      stmt->bind(1, uuid);
      auto row = stmt->step();
      if (!row) return fail(row.error());
      if (!*row) return std::optional<OutboxRecord>{};
      auto record = read_outbox_record(*stmt);
      if (!record) return fail(record.error());
      return std::optional<OutboxRecord>(*record);
    });
    EXPECT_TRUE(r);
    return r ? *r : std::nullopt;
  }

  std::optional<LocalDocument> document(const std::string& uuid,
                                        std::int64_t business_id = kBusiness) {
    auto loaded = load_local_document(*store_, business_id, uuid);
    EXPECT_TRUE(loaded);
    return loaded ? *loaded : std::nullopt;
  }

  std::int64_t count(const std::string& sql) {
    auto r = store_->with_connection([&](Connection& c) -> DbResult<std::int64_t> {
      auto stmt = Statement::prepare(c, sql);
      if (!stmt) return fail(stmt.error());
      return query_count(*stmt);
    });
    EXPECT_TRUE(r) << (r ? "" : r.error().message) << "\n" << sql;
    return r ? *r : -1;
  }

  std::string text(const std::string& sql) {
    auto r = store_->with_connection([&](Connection& c) -> DbResult<std::string> {
      auto stmt = Statement::prepare(c, sql);
      if (!stmt) return fail(stmt.error());
      auto row = stmt->step();
      if (!row) return fail(row.error());
      if (!*row) return std::string("<no row>");
      auto value = stmt->optional_text(0);
      if (!value) return fail(value.error());
      return value->value_or("<null>");
    });
    EXPECT_TRUE(r) << (r ? "" : r.error().message) << "\n" << sql;
    return r ? *r : std::string();
  }

  void exec(const std::string& sql) {
    auto r = store_->with_connection([&](Connection& c) { return c.exec(sql); });
    ASSERT_TRUE(r) << r.error().message << "\n" << sql;
  }

  // The client_uuids the server has received in pushes, in order.
  std::vector<std::string> pushed_uuids() {
    std::vector<std::string> uuids;
    for (const json& op : server_->pushed_operations()) {
      uuids.push_back(op.value("client_uuid", std::string()));
    }
    return uuids;
  }

  ManualClock clock_{from_unix_seconds(kStartUnix), 1'000'000};
  SequenceRandom random_{7};
  FakeDataProtection protection_;
  std::filesystem::path dir_;
  std::unique_ptr<ts::TestServer> server_;
  std::shared_ptr<Storage> store_;
  std::unique_ptr<AppState> state_;
};

}  // namespace zelkor::sync_test
