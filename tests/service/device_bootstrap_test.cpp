// The device bootstrap on a real store: the very first start, and the cashiers of the session's
// business with their lock-out flags after a login.
#include "service/device_bootstrap.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/outbox.h"
#include "state_fixture.h"
#include "storage/session_store.h"

namespace zelkor::state_test {
namespace {

class DeviceBootstrapTest : public StateTest {};

TEST_F(DeviceBootstrapTest, FirstStartMakesTheDeviceIdentifierAndDefaultPrintSettings) {
  auto boot = build_device_bootstrap(state());
  ASSERT_TRUE(boot) << app_error_text(boot.error());
  EXPECT_TRUE(is_lowercase_uuid(boot->device_uuid));
  auto stored = get_meta(store(), "device_uuid");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, boot->device_uuid);
  EXPECT_TRUE(boot->cashiers.empty());
  EXPECT_TRUE(boot->status.offline_blocked);
  EXPECT_FALSE(boot->status.device_uuid);
  EXPECT_EQ(boot->printer_name, "POS-80");
  EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE key IN ('print_settings', 'printer_name')"), 2);

  // A second start keeps the identifier.
  restart();
  auto again = build_device_bootstrap(state());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->device_uuid, boot->device_uuid);
}

TEST_F(DeviceBootstrapTest, ListsTheBusinessCashiersByNameWithTheirLockOuts) {
  ASSERT_TRUE(login());
  const std::int64_t now = unix_seconds(clock_.wall_now());
  exec(
      "INSERT INTO pins (business_id, user_id, user_name, pin_hash, failures, locked_until, "
      "updated_at) VALUES "
      "(42, 9, 'Aria', 'x', 5, " +
      std::to_string(now + 100) +
      ", 'now'), "
      "(42, 10, 'Zed', 'x', 2, " +
      std::to_string(now - 1) +
      ", 'now'), "
      "(43, 11, 'Bita', 'x', 0, NULL, 'now')");

  auto boot = build_device_bootstrap(state());
  ASSERT_TRUE(boot);
  const std::vector<CashierView> expected = {
      {9, "Aria", true}, {7, "Test Cashier", false}, {10, "Zed", false}};
  EXPECT_EQ(boot->cashiers, expected);
  ASSERT_TRUE(boot->status.device_uuid);
  EXPECT_EQ(boot->device_uuid, *boot->status.device_uuid);
  EXPECT_TRUE(boot->status.unlocked);

  // When the lock-out time has passed the row still holds it, but the cashier is not locked.
  clock_.advance(std::chrono::seconds(100));
  boot = build_device_bootstrap(state());
  ASSERT_TRUE(boot);
  EXPECT_FALSE(boot->cashiers[0].locked);
}

}  // namespace
}  // namespace zelkor::state_test
