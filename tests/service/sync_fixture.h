// Shared helpers of the sync tests (over service_fixture_base.h): a real encrypted store in a fresh
// temporary folder, the project's test server on 127.0.0.1 sharing a manual clock with the
// register, an AppState over both, an online login through the real sign-in, and small readers of
// the outbox and documents. Thread contract: used from the test's thread; the server serves on its
// own threads.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "core/clock.h"
#include "core/random.h"
#include "service/app_state.h"
#include "service/sign_in.h"
#include "service_fixture_base.h"
#include "storage/connection.h"
#include "storage/document_store.h"
#include "storage/outbox_store.h"
#include "storage/records.h"
#include "storage/session_store.h"
#include "storage/statement.h"
#include "storage/storage.h"
#include "test_server.h"

namespace zelkor::sync_test {

namespace ts = test_support;
using nlohmann::json;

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

class SyncTest : public service_test::ServiceTestBase {
 protected:
  SyncTest() : ServiceTestBase(kStartUnix) {}

  void SetUp() override {
    make_folder("sync");
    ASSERT_NO_FATAL_FAILURE(start_server());
    ASSERT_NO_FATAL_FAILURE(open_store(random_));
    open_app_state(random_, timeouts());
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
    set_stored_kind(doc, kind);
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

  // An outbox row's columns as the store holds them: the status and the payload as their
  // stored texts, so a test sees exactly what was written.
  struct StoredOutboxRow {
    std::string payload;
    std::string status;
    std::uint32_t attempts = 0;
    std::optional<std::string> last_error;
    std::optional<std::int64_t> server_id;
    std::optional<std::string> server_version;
    std::optional<std::string> processed_at;
  };

  std::optional<StoredOutboxRow> outbox_row(const std::string& uuid) {
    auto r = store_->with_connection([&](Connection& c)
                                         -> DbResult<std::optional<StoredOutboxRow>> {
      Statement stmt = ZELKOR_TRY(Statement::prepare(
          c,
          "SELECT payload, status, attempts, last_error, server_id, server_version, processed_at "
          "FROM outbox WHERE client_uuid = ?1"));
      stmt.bind(1, uuid);
      if (!ZELKOR_TRY(stmt.step())) return std::optional<StoredOutboxRow>();
      StoredOutboxRow row;
      row.payload = ZELKOR_TRY(stmt.text(0));
      row.status = ZELKOR_TRY(stmt.text(1));
      row.attempts = ZELKOR_TRY(stmt.u32(2));
      row.last_error = ZELKOR_TRY(stmt.optional_text(3));
      row.server_id = ZELKOR_TRY(stmt.optional_integer(4));
      row.server_version = ZELKOR_TRY(stmt.optional_text(5));
      row.processed_at = ZELKOR_TRY(stmt.optional_text(6));
      return std::optional<StoredOutboxRow>(std::move(row));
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

  // The client_uuids the server has received in pushes, in order.
  std::vector<std::string> pushed_uuids() {
    std::vector<std::string> uuids;
    for (const json& op : server_->pushed_operations()) {
      uuids.push_back(op.value("client_uuid", std::string()));
    }
    return uuids;
  }
};

}  // namespace zelkor::sync_test
