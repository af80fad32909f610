// PIN unlock, lock and logout on a real store after a real online login; the unlocks run with
// the test server gone, as they would offline.
#include "service/register_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "api/api_texts.h"
#include "service/device_bootstrap.h"
#include "service/service_texts.h"
#include "service/status_builder.h"
#include "state_fixture.h"
#include "storage/cashier_session_store.h"
#include "storage/document_store.h"
#include "storage/session_store.h"

namespace zelkor::state_test {
namespace {

using std::chrono::seconds;

// Runs each test on a real store with the fixture's test server and adjustable clock; the helpers
// read the PIN row and audit table directly so the tests check what an unlock wrote, not only what
// it returned.
class RegisterLockTest : public StateTest {
 protected:
  // Loads business 42's PIN row for the user, failing the test and returning a default record when
  // the load fails or finds no row.
  PinRecord pin_row(std::int64_t user_id = 7) {
    auto row = load_pin(store(), 42, user_id);
    EXPECT_TRUE(row && row->has_value());
    return row && row->has_value() ? **row : PinRecord{};
  }
  std::int64_t audits(const std::string& event) {
    return count("SELECT COUNT(*) FROM audit WHERE event = '" + event + "'");
  }
  // Returns the payload of the event's newest audit row by highest id, or an empty string when
  // there is none or the query fails.
  std::string last_audit_payload(const std::string& event) {
    auto r = store().with_connection([&](Connection& c) -> DbResult<std::string> {
      auto stmt = Statement::prepare(
          c, "SELECT payload FROM audit WHERE event = ?1 ORDER BY id DESC LIMIT 1");
      if (!stmt) return fail(stmt.error());
      stmt->bind(1, event);
      auto row = stmt->step();
      if (!row) return fail(row.error());
      if (!*row) return std::string();
      return stmt->text(0);
    });
    return r ? *r : std::string();
  }
  // With the server dropped nothing that needs the network can succeed, so the unlocks that follow
  // must rest on the local store.
  void go_offline() { server_.reset(); }
};

TEST_F(RegisterLockTest, LockThenUnlockOfflineWithThePin) {
  ASSERT_TRUE(login());
  lock_register(state());
  EXPECT_FALSE(state().unlocked_user());
  lock_register(state());  // already locked: nothing changes
  auto locked_view = build_status_view(state());
  ASSERT_TRUE(locked_view);
  EXPECT_FALSE(locked_view->unlocked);
  EXPECT_FALSE(locked_view->current_user);

  go_offline();
  auto view = unlock_session_user(state(), "1234");
  ASSERT_TRUE(view) << app_error_text(view.error());
  EXPECT_TRUE(view->unlocked);
  EXPECT_EQ(view->current_user, (CurrentUser{7, "Test Cashier"}));
  EXPECT_FALSE(view->offline_blocked);
  // An offline unlock writes exactly one offline_unlock row for business 42 and user 7 with an
  // empty JSON payload.
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit WHERE event = 'offline_unlock' AND business_id = 42 "
                  "AND user_id = 7 AND payload = '{}'"),
            1);
}

// The lock-out's text, naming whose PIN is locked and the minutes left in Persian digits.
AppError locked_for(const char* minutes, const char* cashier = "Test Cashier") {
  // The name sits between U+2068 and U+2069, the first-strong-isolate and pop-directional-isolate
  // marks, so a Latin name keeps its order inside right-to-left text.
  return AppError::locked(std::string("PIN چند بار پشت سر هم نادرست وارد شد؛ PIN \u2068«") +
                          cashier + "»\u2069 برای " + minutes +
                          " دقیقهٔ دیگر قفل است و پس از آن می\u200cتوانید دوباره تلاش کنید.");
}

TEST_F(RegisterLockTest, FifthWrongPinLocksTheCashierOutForFiveMinutes) {
  ASSERT_TRUE(login());
  lock_register(state());
  go_offline();
  const std::int64_t start = unix_seconds(clock_.wall_now());

  for (std::uint32_t i = 1; i <= 4; ++i) {
    auto wrong = unlock_session_user(state(), "9999");
    ASSERT_FALSE(wrong);
    // The refusal and its audit row name whose PIN was refused.
    EXPECT_EQ(wrong.error(), AppError::unauthorized("PIN \u2068«Test Cashier»\u2069 نادرست است."));
    EXPECT_EQ(app_error_code(wrong.error()), "unauthorized");
    // Each wrong PIN below the limit raises failures by one and audits locked:false; the error
    // stays unauthorized, not locked.
    EXPECT_EQ(pin_row().failures, i);
    EXPECT_EQ(
        last_audit_payload("pin_failed"),
        "{\"failures\":" + std::to_string(i) + ",\"locked\":false,\"user_name\":\"Test Cashier\"}");
  }
  auto fifth = unlock_session_user(state(), "9999");
  ASSERT_FALSE(fifth);
  EXPECT_EQ(fifth.error(), locked_for("۵"));
  EXPECT_EQ(app_error_code(fifth.error()), "locked");
  EXPECT_EQ(pin_row().failures, 5u);
  EXPECT_EQ(pin_row().locked_until, start + 300);
  EXPECT_EQ(last_audit_payload("pin_failed"),
            "{\"failures\":5,\"locked\":true,\"user_name\":\"Test Cashier\"}");

  // During the lock-out even the right PIN is refused, audited, and not counted.
  clock_.advance(seconds(61));
  auto right_too_soon = unlock_session_user(state(), "1234");
  ASSERT_FALSE(right_too_soon);
  // 300 - 61 = 239 seconds remain, shown rounded up as four minutes; later, at 299 seconds, one
  // second remains and shows as one minute.
  EXPECT_EQ(right_too_soon.error(), locked_for("۴"));
  EXPECT_EQ(audits("pin_locked"), 1);
  // A refusal during the lock-out is audited as pin_locked but leaves the failure count at 5.
  EXPECT_EQ(pin_row().failures, 5u);
  EXPECT_FALSE(state().unlocked_user());

  clock_.advance(seconds(299 - 61));
  auto still = unlock_session_user(state(), "1234");
  ASSERT_FALSE(still);
  EXPECT_EQ(still.error(), locked_for("۱"));

  // Once it has ended, the next wrong PIN locks again at once.
  clock_.advance(seconds(1));
  // The count is not reset when a lock-out ends: the sixth failure is already past the limit, so
  // it locks at once, until 300 seconds from now, start + 600.
  auto again = unlock_session_user(state(), "0000");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), locked_for("۵"));
  EXPECT_EQ(pin_row().failures, 6u);
  EXPECT_EQ(pin_row().locked_until, start + 600);

  clock_.advance(seconds(300));
  // The PIN typed in Persian digits matches 1234, and success clears both the failure count and
  // the lock-out.
  auto opened = unlock_session_user(state(), "۱۲۳۴");
  ASSERT_TRUE(opened);
  EXPECT_EQ(pin_row().failures, 0u);
  EXPECT_EQ(pin_row().locked_until, std::nullopt);
  EXPECT_EQ(state().unlocked_user(), (CurrentUser{7, "Test Cashier"}));
}

// The lock-out is measured on the seconds the register counted itself: a wall clock set back
// ten days or forward a day neither lengthens it nor ends it early, and the cashier list says the
// same as the unlock.
TEST_F(RegisterLockTest, TheWallClockMovedEitherWayLeavesTheLockOutItsFiveMinutes) {
  ASSERT_TRUE(login());
  lock_register(state());
  go_offline();
  const std::int64_t start = unix_seconds(clock_.wall_now());
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(unlock_session_user(state(), "9999"));
  ASSERT_EQ(pin_row().locked_until, start + 300);
  const auto cashier_locked = [&] {
    auto cashiers = list_cashiers(state(), 42);
    return cashiers && cashiers->size() == 1 && cashiers->front().locked;
  };

  // The wall clock jumps back ten days, then 61 counted seconds pass; four minutes still remain,
  // so the remainder is not taken from the wall clock.
  clock_.set_wall(from_unix_seconds(start - 10 * 86400));
  clock_.advance(seconds(61));
  auto back = unlock_session_user(state(), "1234");
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error(), locked_for("۴"));
  EXPECT_TRUE(cashier_locked());

  clock_.set_wall(from_unix_seconds(start + 86400));
  auto ahead = unlock_session_user(state(), "1234");
  ASSERT_FALSE(ahead);
  EXPECT_EQ(ahead.error(), locked_for("۴"));
  // A wall clock a day ahead neither ends the lock-out nor rewrites its stored end.
  EXPECT_EQ(pin_row().locked_until, start + 300);

  // 61 + 239 = 300 counted seconds since the fifth failure, so the cashier list and the unlock
  // both see the lock-out over.
  clock_.advance(seconds(239));
  EXPECT_FALSE(cashier_locked());
  auto opened = unlock_session_user(state(), "1234");
  ASSERT_TRUE(opened) << app_error_text(opened.error());
}

// A stored lock-out that ends further off than five minutes (written on a clock that ran ahead)
// lasts five minutes from now, and the row is written so.
TEST_F(RegisterLockTest, AStoredLockOutLongerThanItsLengthIsCutToFiveMinutes) {
  ASSERT_TRUE(login());
  lock_register(state());
  go_offline();
  const std::int64_t now = unix_seconds(clock_.wall_now());
  // Six failures with a lock-out ending ten days ahead, as a clock that ran ahead would have
  // written.
  ASSERT_TRUE(update_pin_failures(store(), 42, 7, 6, now + 10 * 86400));
  auto refused = unlock_session_user(state(), "1234");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), locked_for("۵"));
  // The refusal shows five minutes and rewrites locked_until to now + 300, keeping the failure
  // count.
  EXPECT_EQ(pin_row().locked_until, now + 300);
  EXPECT_EQ(pin_row().failures, 6u);
  clock_.advance(seconds(300));
  EXPECT_TRUE(unlock_session_user(state(), "1234"));
}

TEST_F(RegisterLockTest, UnlockNeedsASessionAndARegisteredPin) {
  auto no_session = unlock_session_user(state(), "1234");
  ASSERT_FALSE(no_session);
  EXPECT_EQ(no_session.error(), AppError::validation(std::string(kNoSessionText)));
  auto other_no_session = unlock_other_user(state(), 7, "1234");
  ASSERT_FALSE(other_no_session);
  EXPECT_EQ(other_no_session.error(), AppError::validation(std::string(kNoSessionText)));

  ASSERT_TRUE(login());
  lock_register(state());
  auto unknown = unlock_other_user(state(), 99, "1234");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), AppError::validation(std::string(kPinNotRegisteredText)));
  // Refusals for a missing session or an unregistered PIN count no failure and write no pin_ audit
  // row.
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit WHERE event LIKE 'pin_%'"), 0);
}

TEST_F(RegisterLockTest, AnotherCashierOfTheBusinessUnlocksWithTheirOwnPin) {
  auto settings = server().settings();
  settings.users.push_back({"second", "pw2", 8, "Second Cashier"});
  server().set_settings(settings);
  // Logging the second cashier in once gives them PIN 5678 on this register; after logout the
  // first cashier logs back in as the session owner.
  ASSERT_TRUE(login("5678", "second", "pw2"));
  ASSERT_TRUE(logout_device(state()));
  ASSERT_TRUE(login("1234"));
  lock_register(state());
  go_offline();

  auto wrong = unlock_other_user(state(), 8, "1234");
  ASSERT_FALSE(wrong);
  // The PIN is checked against user 8's own row, so the owner's 1234 is refused and the error
  // names the second cashier.
  EXPECT_EQ(wrong.error(), AppError::unauthorized("PIN \u2068«Second Cashier»\u2069 نادرست است."));
  auto view = unlock_other_user(state(), 8, "5678");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->current_user, (CurrentUser{8, "Second Cashier"}));
  auto session = load_device_session(store());
  ASSERT_TRUE(session && session->has_value());
  // Unlocking another cashier changes the current user only; the device session still belongs to
  // user 7.
  EXPECT_EQ((*session)->user_id, 7);
}

TEST_F(RegisterLockTest, LogoutEndsTheSessionButKeepsDocumentsAndQueue) {
  ASSERT_TRUE(login());
  auto session = load_device_session(store());
  ASSERT_TRUE(session && session->has_value());
  LocalDocument doc;
  doc.client_uuid = "00000000-0000-4000-8000-000000000001";
  doc.business_id = 42;
  doc.device_id = (*session)->device_uuid;
  doc.user_id = 7;
  doc.kind = DocumentKind::invoice;
  doc.local_number = "INV-x-000001";
  doc.payload = "{}";
  doc.total = 5000;
  doc.local_date = "2025-03-01";
  doc.created_at = "2025-03-01T10:00:00Z";
  ASSERT_TRUE(insert_document_with_outbox(store(), doc));
  const std::int64_t menu_items = count("SELECT COUNT(*) FROM menu_items");

  // Logout removes only the device_session row: documents, the pending outbox entry, PINs, menu
  // items and the three meta keys remain.
  ASSERT_TRUE(logout_device(state()));
  EXPECT_EQ(count("SELECT COUNT(*) FROM device_session"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status = 'pending'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM pins"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM menu_items"), menu_items);
  EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE key IN ('device_uuid', 'business_name', "
                  "'lease_public_key')"),
            3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit WHERE event = 'logout' AND business_id = 42 AND "
                  "user_id = 7 AND payload = '{}'"),
            1);
  EXPECT_FALSE(state().unlocked_user());
  // Without a session the state is offline_blocked with no valid permit, and the unlock below is
  // refused as having no session.
  EXPECT_EQ(state().sync_health().state, SyncState::offline_blocked);
  EXPECT_FALSE(state().sync_health().permit_valid);

  auto unlock = unlock_session_user(state(), "1234");
  ASSERT_FALSE(unlock);
  EXPECT_EQ(unlock.error(), AppError::validation(std::string(kNoSessionText)));

  // Without a session there is nothing to audit; the state is still blocked.
  ASSERT_TRUE(logout_device(state()));
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit WHERE event = 'logout'"), 1);
  EXPECT_EQ(state().sync_health().state, SyncState::offline_blocked);
}

}  // namespace
}  // namespace zelkor::state_test
