// The sync run against the test server: pushed operations marked from each kind of answer, a
// refused push, the business boundary, the pulled menu and orders, the cursor, and the refusals
// before any server call.
#include "service/sync_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "api/api_texts.h"
#include "core/core_texts.h"
#include "core/sync.h"
#include "service/service_texts.h"
#include "service/sync_health.h"
#include "service/sync_outbox.h"
#include "storage/menu_store.h"
#include "storage/storage_texts.h"
#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Empty subclass that gives these tests their own suite name; login, add_document, server_, state_
// and the row readers all come from SyncTest.
class SyncRunTest : public SyncTest {};

// Three documents of three kinds are queued before the first run, so a single push must carry all
// of them, and the one pull must bring back the order with a server id.
TEST_F(SyncRunTest, PushesOfflineDocumentsAndRecordsTheRun) {
  login();
  add_document(test_uuid(1), "invoice", json{{"items", json::array()}, {"total", 1000}});
  add_document(test_uuid(2), "expense", json{{"amount", 500}, {"category", "rent"}});
  add_document(test_uuid(3), "order",
               json{{"items", json::array()}, {"settled", false}, {"status", "pending"}});

  auto view = run_sync(*state_);
  ASSERT_TRUE(view) << app_error_text(view.error());
  EXPECT_EQ(view->pending_operations, 0u);
  EXPECT_EQ(view->state, SyncState::online_synced);

  // Each row took exactly one attempt because the run sends one push. A synced row keeps no error
  // but does keep the server id from the answer.
  for (int n : {1, 2, 3}) {
    auto row = outbox_row(test_uuid(n));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, "synced") << n;
    EXPECT_EQ(row->attempts, 1u);
    EXPECT_FALSE(row->last_error);
    EXPECT_TRUE(row->server_id);
    EXPECT_EQ(document_state_text(document(test_uuid(n))->state), "synced") << n;
  }
  // The pushed order matches the order in which the documents were added.
  EXPECT_THAT(pushed_uuids(), ElementsAre(test_uuid(1), test_uuid(2), test_uuid(3)));

  // The pushed object carries exactly the five members, the payload as a JSON value.
  const json first = server_->pushed_operations().front();
  // base_version is null because each operation creates a document. client_created_at is the
  // fixture clock's reading.
  EXPECT_EQ(first, (json{{"base_version", nullptr},
                         {"client_created_at", "2026-01-01T00:00:00Z"},
                         {"client_uuid", test_uuid(1)},
                         {"payload", {{"items", json::array()}, {"total", 1000}}},
                         {"type", "invoice.create"}}));

  // The pulled order came back with the server's id; the cursor was acknowledged and stored.
  EXPECT_EQ(document(test_uuid(3))->server_id, 1001);
  // A completed run writes the cursor it acknowledged to the session row, together with the sync
  // time and the counter of the permit last issued to this device.
  const DeviceSession s = session();
  ASSERT_TRUE(s.cursor);
  ASSERT_FALSE(server_->acknowledgements().empty());
  EXPECT_EQ(server_->acknowledgements().back().cursor, *s.cursor);
  EXPECT_TRUE(s.last_sync_at);
  EXPECT_EQ(s.last_counter, server_->last_permit_counter(s.device_uuid));
  // The audit payload counts the run's results by kind; all three operations count as synced, and
  // the other kinds stay at zero.
  EXPECT_EQ(text("SELECT payload FROM audit WHERE event = 'sync'"),
            R"({"conflicts":0,"duplicates":0,"failed":0,"synced":3})");

  // A second run pushes nothing and pulls from the stored cursor.
  server_->clear_requests();
  ASSERT_TRUE(run_sync(*state_));
  EXPECT_TRUE(server_->requests_to(ts::Endpoint::sync_push).empty());
  const auto pulls = server_->requests_to(ts::Endpoint::sync_pull);
  ASSERT_EQ(pulls.size(), 1u);
  // The pull must start from the stored cursor and not from the beginning, or the server would
  // send everything again.
  EXPECT_EQ(json::parse(pulls[0].request.body)["cursor"], *s.cursor);
}

// One run with eight scripted answers, one per operation, checks how each kind of answer is
// written to the outbox row: status, error text, server id and server version.
TEST_F(SyncRunTest, EachKindOfAnswerMarksItsOperation) {
  login();
  // Holds the row values expected after the run for operation n, next to the answer the server is
  // scripted to give for it.
  struct Case {
    int n;
    ts::OperationScript script;
    std::string status;
    std::optional<std::string> last_error;
    std::optional<std::int64_t> server_id;
    std::optional<std::string> server_version;
  };
  // Builds an answer keyed by the operation's client uuid, so the test server can match it to that
  // operation in the batch.
  auto scripted = [](int n, std::string status) {
    ts::OperationScript s;
    s.client_uuid = test_uuid(n);
    s.status = std::move(status);
    return s;
  };
  std::vector<Case> cases;
  {
    // A duplicate keeps the server's id and version, just as a synced answer does.
    auto s = scripted(1, "duplicate");
    s.server_id = 77;
    s.server_version = "4";
    cases.push_back({1, s, "duplicate", std::nullopt, 77, "4"});
  }
  {
    // A conflict that carries a conflict type gets a text of its own, with the type added in
    // parentheses; the server's message does not appear in it.
    auto s = scripted(2, "conflict");
    s.message = "newer on server";
    s.conflict_type = "version_mismatch";
    cases.push_back({2, s, "conflict",
                     "این سند روی سرور تغییر کرده و نسخهٔ این دستگاه قدیمی است. (version_mismatch)",
                     std::nullopt, std::nullopt});
  }
  // A conflict with neither a message nor a type gets the generic conflict text.
  cases.push_back({3, scripted(3, "conflict"), "conflict",
                   "این عملیات با داده\u200cهای سرور تعارض دارد.", std::nullopt, std::nullopt});
  {
    auto s = scripted(4, "SYNCED");  // status texts compare exactly: a refusal
    // The server's message is added in parentheses to the general failure text.
    s.message = "refused by rule";
    cases.push_back(
        {4, s, "failed", "سینک ناموفق بود. (refused by rule)", std::nullopt, std::nullopt});
  }
  // An unknown status without any message falls back to kRefusedWithoutMessageText.
  cases.push_back({5, scripted(5, "weird"), "failed", std::string(kRefusedWithoutMessageText),
                   std::nullopt, std::nullopt});
  {
    // omit_result makes the answer leave this operation out, so no result matches it.
    auto s = scripted(6, "");
    s.omit_result = true;
    cases.push_back({6, s, "failed", std::string(kNoResultText), std::nullopt, std::nullopt});
  }
  {
    auto s = scripted(7, "");
    s.raw_result = json::array({test_uuid(7), "synced"});  // not an object: no match
    cases.push_back({7, s, "failed", std::string(kNoResultText), std::nullopt, std::nullopt});
  }
  {
    // A synced answer without an id or a version is stored as 0 and an empty text, not as null.
    auto s = scripted(8, "synced");  // neither id nor version
    cases.push_back({8, s, "synced", std::nullopt, 0, ""});
  }
  // All eight documents are queued and scripted before the run, so they all go out in the same
  // push.
  for (const Case& c : cases) {
    add_document(test_uuid(c.n), "invoice", json{{"total", c.n}});
    server_->script(c.script);
  }

  auto view = run_sync(*state_);
  ASSERT_TRUE(view) << app_error_text(view.error());
  for (const Case& c : cases) {
    auto row = outbox_row(test_uuid(c.n));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, c.status) << c.n;
    EXPECT_EQ(row->last_error, c.last_error) << c.n;
    EXPECT_EQ(row->server_id, c.server_id) << c.n;
    EXPECT_EQ(row->server_version, c.server_version) << c.n;
    EXPECT_EQ(row->attempts, 1u) << c.n;
  }
  // Cases 2 and 3 are the conflicts, and any conflict leaves the run in the sync_conflict state.
  EXPECT_EQ(view->conflicts, 2u);
  EXPECT_EQ(view->state, SyncState::sync_conflict);
  EXPECT_EQ(document_state_text(document(test_uuid(2))->state), "conflict");
  EXPECT_EQ(document_state_text(document(test_uuid(4))->state), "failed");
  // Cases 4 to 7 count as failed, case 1 as a duplicate and case 8 as synced; a duplicate is
  // counted apart from synced.
  EXPECT_EQ(text("SELECT payload FROM audit WHERE event = 'sync'"),
            R"({"conflicts":2,"duplicates":1,"failed":4,"synced":1})");

  // The failed operations go out again at the next run, as a push that failed as a whole does;
  // the conflicting ones are not pushed again.
  server_->clear_requests();
  ASSERT_TRUE(run_sync(*state_));
  // Collects the client uuids from every push of the second run, whatever the number of batches.
  std::set<std::string> again;
  for (const auto& request : server_->requests_to(ts::Endpoint::sync_push)) {
    const json body = json::parse(request.request.body);
    for (const json& op : body["operations"]) again.insert(op.value("client_uuid", ""));
  }
  for (const Case& c : cases) {
    // Only cases 4 to 7 are sent again; the conflicting, duplicate and synced operations are not.
    EXPECT_EQ(again.contains(test_uuid(c.n)), c.status == "failed") << c.n;
  }
}

// A push refused with 401 and the message "no" fails the whole run, and the batch is left to be
// tried again.
TEST_F(SyncRunTest, RefusedPushPutsTheBatchBackAndSkipsThePull) {
  login();
  add_document(test_uuid(1), "invoice", json{{"total", 1}});
  add_document(test_uuid(2), "expense", json{{"amount", 2}});
  // Taken before the run so that the test can show the refused run wrote no cursor, sync time or
  // server time.
  const DeviceSession before = session();
  server_->script(ts::EndpointScript::refusal(ts::Endpoint::sync_push, 401, std::nullopt, "no"));

  auto view = run_sync(*state_);
  ASSERT_FALSE(view);
  // The server answered: its refusal, not a failed connection.
  EXPECT_EQ(view.error().kind(), ErrorKind::unauthorized);
  // Both rows go back to pending, their attempt is still counted, and the error carries the
  // transport prefix before the unauthorized text.
  for (int n : {1, 2}) {
    auto row = outbox_row(test_uuid(n));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, "pending");
    EXPECT_EQ(row->attempts, 1u);
    EXPECT_EQ(row->last_error, "transport error: " + std::string(kUnauthorizedText));
  }
  // The run stops at the refused push: no pull and no acknowledgement follow, and no sync audit
  // row is written.
  EXPECT_TRUE(server_->requests_to(ts::Endpoint::sync_pull).empty());
  EXPECT_TRUE(server_->requests_to(ts::Endpoint::sync_ack).empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit WHERE event = 'sync'"), 0);
  // The session row is written only by a completed run, but for the permit the run refreshed.
  const DeviceSession after = session();
  EXPECT_EQ(after.cursor, before.cursor);
  EXPECT_EQ(after.last_sync_at, before.last_sync_at);
  EXPECT_EQ(after.last_server_time, before.last_server_time);
  EXPECT_GT(after.last_counter, before.last_counter);

  // The next run sends both again and they are taken.
  ASSERT_TRUE(run_sync(*state_));
  EXPECT_EQ(outbox_row(test_uuid(1))->status, "synced");
  // The second attempt counts on top of the refused one: 1 + 1 = 2.
  EXPECT_EQ(outbox_row(test_uuid(2))->attempts, 2u);
}

// The test server does not know the cursor '5', so the pull is answered with the invalid_cursor
// code, and the error keeps the server's own words as its detail.
TEST_F(SyncRunTest, APullRefusedForItsCursorSaysTheServerAnswered) {
  login();
  exec("UPDATE device_session SET cursor = '5'");

  auto view = run_sync(*state_);
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error().kind(), ErrorKind::server_coded);
  EXPECT_EQ(app_error_code(view.error()), "invalid_cursor");
  EXPECT_EQ(app_error_text(view.error()),
            "سرور پاسخ داد اما نشانهٔ آخرین دریافت این دستگاه را نشناخت و تغییرات را نفرستاد.");
  EXPECT_EQ(view.error().detail(), "unknown cursor: 5");
  // A coded answer is not retried: exactly one pull request is sent.
  EXPECT_EQ(server_->requests_to(ts::Endpoint::sync_pull).size(), 1u);
}

// Two refusals that come before any server call: first with no session at all, which is a
// validation error, then with a session whose user is locked, which is unauthorized.
TEST_F(SyncRunTest, RefusedBeforeAnyServerCall) {
  {
    auto view = run_sync(*state_);
    ASSERT_FALSE(view);
    EXPECT_EQ(view.error().kind(), ErrorKind::validation);
    EXPECT_EQ(view.error().payload(), kNoSessionText);
  }
  login();
  state_->set_unlocked_user(std::nullopt);
  add_document(test_uuid(1), "invoice", json{{"total", 1}});
  auto view = run_sync(*state_);
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error().kind(), ErrorKind::unauthorized);
  // Nothing was sent, and the queued operation's attempts stay at 0, so the refusal costs it
  // nothing.
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_EQ(outbox_row(test_uuid(1))->attempts, 0u);
}

// Operations of another business, whether added as a document or straight to the outbox, are not
// pushed, and their attempts stay at 0.
TEST_F(SyncRunTest, OnlyTheSessionBusinessIsPushed) {
  login();
  add_document(test_uuid(1), "invoice", json{{"total", 1}}, /*business_id=*/99);
  add_operation(test_uuid(2), "expense.create", json{{"amount", 5}}, "pending", 99);
  add_document(test_uuid(3), "invoice", json{{"total", 3}});

  ASSERT_TRUE(run_sync(*state_));
  EXPECT_THAT(pushed_uuids(), ElementsAre(test_uuid(3)));
  for (int n : {1, 2}) {
    auto row = outbox_row(test_uuid(n));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, "pending");
    EXPECT_EQ(row->attempts, 0u);
  }
}

// A permit with the universal_min profile allows only the listed kinds. The status texts "PENDING"
// and "queued" are not treated as terminal: those operations are still pushed.
TEST_F(SyncRunTest, UnknownStatusTextsArePushedAndOnlyAllowedKindsGo) {
  auto settings = server_->settings();
  settings.permit.offline_profile = "universal_min";
  settings.permit.offline_allowlist = {"invoice.create", "expense.create"};
  server_->set_settings(settings);
  login();
  add_operation(test_uuid(1), "invoice.create", json{{"total", 1}}, "PENDING");
  add_operation(test_uuid(2), "menu.price", json{{"item_id", 101}, {"price", 9}});
  add_operation(test_uuid(3), "expense.create", json{{"amount", 3}}, "queued");

  ASSERT_TRUE(run_sync(*state_));
  EXPECT_THAT(pushed_uuids(), ElementsAre(test_uuid(1), test_uuid(3)));
  EXPECT_EQ(outbox_row(test_uuid(1))->status, "synced");
  EXPECT_EQ(outbox_row(test_uuid(3))->status, "synced");
  // menu.price is not in the allowlist, so it is left pending with no attempt counted.
  auto skipped = outbox_row(test_uuid(2));
  EXPECT_EQ(skipped->status, "pending");
  EXPECT_EQ(skipped->attempts, 0u);
}

// The first run pushes both orders, which records them on the server, before any later change is
// made.
TEST_F(SyncRunTest, PulledMenuAndOrdersUpdateLocalDataExceptUnsentChanges) {
  login();
  add_document(test_uuid(1), "order",
               json{{"items", json::array()}, {"settled", false}, {"status", "pending"}});
  add_document(test_uuid(2), "order",
               json{{"items", json::array()}, {"settled", false}, {"status", "pending"}});
  ASSERT_TRUE(run_sync(*state_));

  // Offline changes that have not reached the server (refused for now, so unsent): order 2's
  // status and item 102's price.
  add_operation(test_uuid(10), "order.status",
                json{{"local_uuid", test_uuid(2)}, {"status", "ready"}}, "failed");
  add_operation(test_uuid(11), "menu.price", json{{"item_id", 102}, {"price", 1}}, "failed");
  // Applies the price locally, as the queued menu.price change would, so the test can see whether
  // the pull overwrites it.
  exec("UPDATE menu_items SET price = 1 WHERE id = 102");

  // Meanwhile on the server: both orders move on, both items change.
  server_->set_order_status(test_uuid(1), "ready", false);
  server_->set_order_status(test_uuid(2), "completed", true);
  // Both items get a new price and a higher version, so the pull sees them as changed.
  for (auto item : server_->menu()) {
    if (item.id == 101 || item.id == 102) {
      item.price = 99'000;
      ++item.version;
      server_->put_menu_item(item);
    }
  }

  // Order 2's status is refused again: it stays unsent.
  ts::OperationScript refused;
  refused.type = "order.status";
  refused.status = "failed";
  server_->script(refused);
  auto view = run_sync(*state_);
  ASSERT_TRUE(view) << app_error_text(view.error());

  // Order 1 has no unsent change, so it takes the server's status; order 2 keeps its local status.
  auto order1 = json::parse(document(test_uuid(1))->payload);
  EXPECT_EQ(order1["status"], "ready");
  EXPECT_EQ(order1["settled"], false);
  auto order2 = json::parse(document(test_uuid(2))->payload);
  EXPECT_EQ(order2["status"], "pending");
  EXPECT_EQ(text("SELECT status FROM server_orders WHERE client_uuid = '" + test_uuid(1) + "'"),
            "ready");
  EXPECT_EQ(text("SELECT status FROM server_orders WHERE client_uuid = '" + test_uuid(2) + "'"),
            "pending");  // recorded by the first run, not overwritten by the second

  // count reads the single integer the query returns: item 101 takes the server price, and item
  // 102 keeps the local price that has not been sent.
  EXPECT_EQ(count("SELECT price FROM menu_items WHERE business_id = 42 AND id = 101"), 99'000);
  EXPECT_EQ(count("SELECT price FROM menu_items WHERE business_id = 42 AND id = 102"), 1);
}

// A pull that carries only a cursor, with a server time that cannot be parsed, still completes the
// run; only the cursor is taken from it.
TEST_F(SyncRunTest, PullWithoutMenuOrOrdersAndABadServerTimeStillCompletes) {
  login();
  const DeviceSession before = session();
  auto settings = server_->settings();
  settings.server_time_text = "not a time";
  server_->set_settings(settings);
  const TrustedClock clock_before = state_->trusted_clock();
  clock_.advance(std::chrono::seconds(30));
  // Replaces the pull answer with a body that has no menu and no orders.
  server_->script(ts::EndpointScript::respond(ts::Endpoint::sync_pull, 200,
                                              R"({"success":true,"data":{"cursor":"c-9"}})"));

  auto view = run_sync(*state_);
  ASSERT_TRUE(view) << app_error_text(view.error());
  const DeviceSession after = session();
  EXPECT_EQ(after.cursor, "c-9");
  // The unparseable server time leaves both the stored server time and the trusted clock's base as
  // they were.
  EXPECT_EQ(after.last_server_time, before.last_server_time);
  EXPECT_EQ(state_->trusted_clock().base, clock_before.base);
  ASSERT_FALSE(server_->acknowledgements().empty());
  EXPECT_EQ(server_->acknowledgements().back().cursor, "c-9");
}

// A queued payload that is not JSON fails the whole run with an internal error before anything is
// pushed.
TEST_F(SyncRunTest, AQueuedPayloadThatIsNotJsonFailsTheRunBeforeAnyPush) {
  login();
  add_document(test_uuid(1), "invoice", json{{"total", 1}});
  add_operation(test_uuid(2), "invoice.create", json::object());
  // A store opened without the payload index (as an old, damaged one is) can hold such a row.
  exec("DROP INDEX IF EXISTS outbox_local_uuid");
  // Only operation 2 is damaged, yet operation 1 gets no attempt either: the run stops before
  // sending any of the batch.
  exec("UPDATE outbox SET payload = '{broken' WHERE client_uuid = '" + test_uuid(2) + "'");

  auto view = run_sync(*state_);
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error().kind(), ErrorKind::internal);
  EXPECT_THAT(view.error().payload(), HasSubstr(std::string(kQueuedPayloadInvalidPrefix)));
  EXPECT_TRUE(server_->requests_to(ts::Endpoint::sync_push).empty());
  EXPECT_EQ(outbox_row(test_uuid(1))->attempts, 0u);
}

// When the refreshed permit names another device, the run stops with a protocol error before any
// push, and no attempt is counted.
TEST_F(SyncRunTest, ARefusedRefreshedPermitStopsTheRun) {
  login();
  add_document(test_uuid(1), "invoice", json{{"total", 1}});
  auto settings = server_->settings();
  settings.permit.device_id = "another-device";
  server_->set_settings(settings);

  auto view = run_sync(*state_);
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error(), AppError::protocol(std::string(kPermitRejectedText)));
  EXPECT_TRUE(server_->requests_to(ts::Endpoint::sync_push).empty());
  EXPECT_EQ(outbox_row(test_uuid(1))->attempts, 0u);
  // The answered heartbeat has reset the failed contacts all the same.
  EXPECT_EQ(state_->sync_health().failed_contacts, 0u);
}

}  // namespace
}  // namespace zelkor::sync_test
