// The permit store's rule that only a newer permit replaces the one held: a well-signed permit
// for this device whose counter is not above the held one (as a server put back from a backup
// sends) is refused, however it arrives, and the held permit stays; the store's own write keeps
// a newer permit another thread stored.
#include "service/permit_store.h"

#include <gtest/gtest.h>

#include <string>

#include "service/service_texts.h"
#include "service/session_writeback.h"
#include "storage/session_store.h"
#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

class PermitStoreTest : public SyncTest {};

TEST_F(PermitStoreTest, OnlyANewerPermitReplacesTheOneHeld) {
  login();
  const DeviceSession held = session();
  ASSERT_GE(held.last_counter, 1);

  struct Case {
    const char* name;
    std::int64_t counter;
  };
  const Case cases[] = {
      {"the same counter", held.last_counter},
      {"an older counter", held.last_counter - 1},
      {"a negative counter", -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = server_->settings();
    settings.permit.counter = c.counter;
    server_->set_settings(settings);
    const nlohmann::json permit = server_->issue_permit(held.device_uuid, kCashier);

    // The permit store refuses it, with the words for a server behind this device.
    auto accepted = store_and_verify_lease(*state_, permit,
                                           PermitExpectation{held.business_id, held.device_uuid,
                                                             held.user_id, PermitArrival::refresh});
    ASSERT_FALSE(accepted);
    EXPECT_EQ(accepted.error().kind(), ErrorKind::validation);
    EXPECT_EQ(app_error_text(accepted.error()), kPermitCounterBehindText);

    // So does the refresh, which stores nothing.
    DeviceSession copy = held;
    auto refreshed = refresh_session_permit(*state_, copy);
    ASSERT_FALSE(refreshed);
    EXPECT_EQ(app_error_text(refreshed.error()), kPermitCounterBehindText);
    EXPECT_EQ(session(), held);
  }

  // The store's write keeps the newer permit it holds when an older one comes to it.
  auto settings = server_->settings();
  settings.permit.counter = held.last_counter - 1;
  server_->set_settings(settings);
  const nlohmann::json older = server_->issue_permit(held.device_uuid, kCashier);
  auto written = save_session_permit(*store_, session_key(held), older, held.last_counter - 1);
  ASSERT_TRUE(written);
  EXPECT_FALSE(*written);
  EXPECT_EQ(session(), held);

  // A newer one does replace it.
  settings.permit.counter = held.last_counter + 1;
  server_->set_settings(settings);
  DeviceSession copy = held;
  ASSERT_TRUE(refresh_session_permit(*state_, copy));
  EXPECT_EQ(session().last_counter, held.last_counter + 1);
}

}  // namespace
}  // namespace zelkor::sync_test
