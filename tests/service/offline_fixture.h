// Shared helpers of the offline-operation tests (over service_fixture_base.h): a real encrypted
// store in a fresh temporary folder, an AppState over it on a manual clock, and a device session
// set up the way an online login leaves it, but written straight into the store: business 42, this
// device, cashier 7 "Sara", and an offline permit signed with Ed25519 from the fixed test seed. The
// register starts unlocked by cashier 7. No server is contacted: the offline operations never do.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "core/clock.h"
#include "core/random.h"
#include "permit_signer.h"
#include "service/app_state.h"
#include "service_fixture_base.h"
#include "storage/connection.h"
#include "storage/menu_store.h"
#include "storage/session_store.h"
#include "storage/statement.h"
#include "storage/storage.h"

namespace zelkor::offline_test {

namespace ts = test_support;

// 2025-03-01T10:00:00Z, which is 13:30 on 2025-03-01 at +03:30.
inline constexpr std::int64_t kStartUnix = 1740823200;
inline constexpr std::int64_t kBusiness = 42;
inline constexpr std::int64_t kCashier = 7;
inline constexpr const char* kDevice = "d3b07384-d9a0-4c9b-8f3e-1a2b3c4d5e6f";

// The permit settings of a food-service register (every operation allowed).
inline ts::PermitSettings food_full_permit() { return ts::PermitSettings{}; }
// A quick-sale register: "universal_min" with invoices and expenses.
inline ts::PermitSettings universal_permit() {
  ts::PermitSettings settings;
  settings.offline_profile = "universal_min";
  settings.offline_allowlist = {"invoice.create", "expense.create"};
  return settings;
}

class OfflineTest : public service_test::ServiceTestBase {
 protected:
  OfflineTest() : ServiceTestBase(kStartUnix) {}

  void SetUp() override {
    make_folder("offline");
    ASSERT_NO_FATAL_FAILURE(open_store(SystemRandom::instance()));
    // No server runs: the offline operations never call one.
    ASSERT_NO_FATAL_FAILURE(open_app_state(SystemRandom::instance()));
    use_permit(initial_permit());
    state_->set_unlocked_user(CurrentUser{kCashier, "Sara"});
  }

  virtual ts::PermitSettings initial_permit() const { return food_full_permit(); }

  // Signs a permit with these settings (issued now, for this business, device and cashier)
  // and stores it in the device session.
  void use_permit(const ts::PermitSettings& settings) {
    ts::PermitIssue issue;
    issue.business_id = kBusiness;
    issue.device_id = kDevice;
    issue.user_id = kCashier;
    issue.counter = ++counter_;
    issue.now_unix = unix_seconds(clock_.wall_now());
    issue.lease_id = "lease-" + std::to_string(counter_);
    issue.nonce = "nonce-" + std::to_string(counter_);
    save_session(signer_.issue(settings, issue));
  }

  void save_session(nlohmann::json lease) {
    DeviceSession session;
    session.business_id = kBusiness;
    session.device_uuid = kDevice;
    session.user_id = kCashier;
    session.user_name = "Sara";
    session.token = "token-1";
    session.lease_json = std::move(lease);
    session.last_counter = counter_;
    session.last_server_time = "2025-03-01T10:00:00Z";
    ASSERT_TRUE(save_device_session(store(), session));
  }

  // Menu items of the business: {id, name, category, price, is_active, version}.
  void seed_menu(const std::vector<nlohmann::json>& items, std::int64_t business = kBusiness) {
    ASSERT_TRUE(upsert_menu_items(store(), business, items));
  }
  static nlohmann::json item(std::int64_t id, const std::string& name, std::int64_t price,
                             const std::string& category = "drinks", bool active = true,
                             const std::string& version = "3") {
    return {{"id", id},
            {"name", name},
            {"price", price},
            {"category", category},
            {"is_active", active},
            {"version", version}};
  }

  // Rows written by offline operations: documents, queued operations, audit rows.
  std::int64_t written_rows() {
    return count(
        "SELECT (SELECT COUNT(*) FROM local_documents) + (SELECT COUNT(*) FROM outbox) "
        "+ (SELECT COUNT(*) FROM audit)");
  }

  ts::PermitSigner signer_;
  std::int64_t counter_ = 0;
};

}  // namespace zelkor::offline_test
