// Sync issues on a real store: the list of failed and conflicting operations with their labels,
// and the retry of a failed one, which the next sync run then sends.
#include "service/sync_issues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api/api_texts.h"
#include "core/core_texts.h"
#include "core/sync.h"
#include "service/daily_report.h"
#include "service/sync_run.h"
#include "sync_fixture.h"
#include "testing/persian_reading.h"

namespace zelkor::sync_test {
namespace {

// Adds nothing to SyncTest, so each test gets the fixture's fresh temporary store, test server and
// AppState from SetUp.
class SyncIssuesTest : public SyncTest {};

// Only the failed and conflict rows of kBusiness are listed. The pending row 4, the synced row 5
// and the failed row 6 of business 99 are all left out.
TEST_F(SyncIssuesTest, ListsTheBusinessProblemsNewestFirst) {
  login();
  add_operation(test_uuid(1), "order.update", json{{"local_uuid", "a"}}, "conflict", kBusiness,
                "2026-01-01T08:00:00Z");
  add_operation(test_uuid(2), "invoice.create", json::object(), "failed", kBusiness,
                "2026-01-02T09:30:00Z");
  // This client_created_at is not a timestamp, yet it sorts first because the order is by text:
  // 'n' comes after '2', so "not a time" ranks above "2026-01-02T09:30:00Z". Its created_at_label
  // comes out empty.
  add_operation(test_uuid(3), "custom.kind", json::object(), "failed", kBusiness, "not a time");
  add_operation(test_uuid(4), "invoice.create", json::object(), "pending");
  add_operation(test_uuid(5), "invoice.create", json::object(), "synced");
  add_operation(test_uuid(6), "invoice.create", json::object(), "failed", 99);
  // Stores the server's bare code and an attempt count on the conflict row, so the message, detail
  // and attempts checks below have something to read.
  exec("UPDATE outbox SET last_error = 'version_mismatch', attempts = 3 WHERE client_uuid = '" +
       test_uuid(1) + "'");

  auto issues = list_sync_issues(*state_);
  ASSERT_TRUE(issues) << app_error_text(issues.error());
  // Three issues: the conflict 1 and the failed rows 2 and 3.
  ASSERT_EQ(issues->size(), 3u);
  // By the text of client_created_at, descending.
  EXPECT_EQ((*issues)[0].client_uuid, test_uuid(3));
  EXPECT_EQ((*issues)[1].client_uuid, test_uuid(2));
  EXPECT_EQ((*issues)[2].client_uuid, test_uuid(1));

  // A kind the labels do not know keeps its own text as its label. With no last_error stored, the
  // message is empty.
  const SyncIssue& custom = (*issues)[0];
  EXPECT_EQ(custom.kind_label, "custom.kind");
  EXPECT_EQ(custom.status_label, outbox_status_label("failed"));
  EXPECT_EQ(custom.message, "");
  EXPECT_EQ(custom.created_at_label, "");

  const SyncIssue& conflict = (*issues)[2];
  EXPECT_EQ(conflict.kind, "order.update");
  EXPECT_EQ(conflict.kind_label, operation_kind_label("order.update"));
  EXPECT_NE(conflict.kind_label, "order.update");
  EXPECT_EQ(conflict.status, "conflict");
  // A row kept with the server's bare code reads as the Persian text; the code is its detail.
  EXPECT_EQ(conflict.message, "این سند روی سرور تغییر کرده و نسخهٔ این دستگاه قدیمی است.");
  EXPECT_EQ(conflict.detail, "version_mismatch");
  EXPECT_EQ(conflict.attempts, 3u);
  EXPECT_FALSE(conflict.created_at_label.empty());
}

// Each case stores a last_error text, in the form a sync round writes it or as a bare string. The
// test then checks which part becomes the Persian message and which part becomes the detail.
TEST_F(SyncIssuesTest, TheMessageIsPersianAndTheServerWordsAreItsDetail) {
  login();
  struct Case {
    std::string status;
    std::string stored;  // as a sync round writes it, or as an older round left it
    std::string message;
    std::string detail;
  };
  const std::string refused(kRefusedWithoutMessageText);
  const std::string stale = "این سند روی سرور تغییر کرده و نسخهٔ این دستگاه قدیمی است.";
  const std::vector<Case> cases = {
      {"failed", refusal_issue_text("upper"), refused, "upper"},
      {"failed", refusal_issue_text("بسته شده"), "بسته شده", ""},
      {"failed", refusal_issue_text(std::nullopt), refused, ""},
      {"conflict", conflict_issue_text("version_mismatch", "based on version 3"), stale,
       "version_mismatch"},
      {"conflict", conflict_issue_text("version_mismatch", "نسخهٔ سفارش قدیمی است"),
       "نسخهٔ سفارش قدیمی است", "version_mismatch"},
      {"conflict", "version_mismatch", stale, "version_mismatch"},
      {"failed", "Validation failed", refused, "Validation failed"},
      {"failed", "سفارش (میز ۲) بسته شده", "سفارش (میز ۲) بسته شده", ""},
  };
  // The seconds fall as i rises: case 0 gets 10 + 8 - 0 = 18 and case 7 gets 11. The newest-first
  // list therefore returns the cases in vector order, and issue i matches case i.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    add_operation(test_uuid(static_cast<int>(i + 1)), "invoice.create", json::object(),
                  cases[i].status, kBusiness,
                  "2026-01-01T00:00:" + std::to_string(10 + cases.size() - i) + "Z");
    exec("UPDATE outbox SET last_error = '" + cases[i].stored + "' WHERE client_uuid = '" +
         test_uuid(static_cast<int>(i + 1)) + "'");
  }
  auto issues = list_sync_issues(*state_);
  ASSERT_TRUE(issues) << app_error_text(issues.error());
  ASSERT_EQ(issues->size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].stored);
    const SyncIssue& issue = (*issues)[i];
    EXPECT_EQ(issue.message, cases[i].message);
    // No Latin word may reach the message. Server wording in Latin script only ever shows up in
    // the detail.
    EXPECT_TRUE(test_support::latin_words(issue.message).empty()) << issue.message;
    EXPECT_EQ(issue.detail, cases[i].detail);
  }
}

TEST_F(SyncIssuesTest, EachIssueNamesItsDocumentOrItemAndWhatTheRegisterHoldsNow) {
  login();
  add_document(test_uuid(1), "order", json{{"items", json::array()}, {"status", "pending"}});
  // Marks the document's own creating operation failed. Its subject names the order, with local
  // number N-000001 taken from the uuid's last six digits and the fixture's total of 1000, but
  // now_holds stays empty.
  exec("UPDATE outbox SET status = 'failed' WHERE client_uuid = '" + test_uuid(1) + "'");
  add_operation(test_uuid(2), "order.settle", json{{"local_uuid", test_uuid(1)}}, "conflict");
  add_operation(test_uuid(3), "menu.price", json{{"item_id", 101}, {"price", 33000}}, "conflict");
  add_operation(test_uuid(4), "menu.toggle", json{{"is_active", false}, {"item_id", 101}},
                "failed");
  // The register's price changes after the operation is queued. The issue shows the asked 33,000
  // in its subject and the held 31,000 in now_holds.
  exec("UPDATE menu_items SET price = 31000 WHERE business_id = 42 AND id = 101");
  // Item 999 is not in menu_items, so this issue should get an empty subject and an empty
  // now_holds.
  add_operation(test_uuid(5), "menu.price", json{{"item_id", 999}, {"price", 1}}, "failed");
  // A refused edit of lines, in the server's update form: what it asked, not what is held now.
  add_operation(
      test_uuid(6), "order.update",
      json{{"base_version", "1"},
           {"items", json::array({json{{"name", "کیک"}, {"price", 120000}, {"qty", 1}},
                                  json{{"name", "قهوه"}, {"price", 60000}, {"qty", 2.5}}})},
           {"local_uuid", test_uuid(1)}},
      "conflict");
  // The name is read from the store so the expected subjects follow whatever the fixture put in
  // the menu.
  const std::string name = text("SELECT name FROM menu_items WHERE business_id = 42 AND id = 101");

  auto issues = list_sync_issues(*state_);
  ASSERT_TRUE(issues) << app_error_text(issues.error());
  std::map<std::string, std::pair<std::string, std::string>> about;
  for (const SyncIssue& issue : *issues)
    about[issue.client_uuid] = {issue.subject, issue.now_holds};
  // The number is an identifier: Latin digits, isolated left to right.
  const std::string order = "سفارش \u2066N-000001\u2069، ۱,۰۰۰ تومان";
  // A failed creating operation only gets a subject. The settle conflict on the same order (row 2)
  // also gets a now_holds line.
  EXPECT_EQ(about[test_uuid(1)], std::make_pair(order, std::string()));
  EXPECT_EQ(about[test_uuid(2)],
            std::make_pair(order, std::string("این سفارش در این دستگاه اکنون ۱,۰۰۰ تومان است.")));
  EXPECT_EQ(
      about[test_uuid(3)],
      std::make_pair("«" + name + "»، قیمت خواسته\u200cشده ۳۳,۰۰۰ تومان",
                     std::string("منوی این دستگاه اکنون قیمت ۳۱,۰۰۰ تومان را نشان می\u200cدهد.")));
  EXPECT_EQ(about[test_uuid(4)],
            std::make_pair("«" + name + "»، خواسته\u200cشده: غیرفعال",
                           std::string("منوی این دستگاه اکنون این قلم را فعال نشان می\u200cدهد.")));
  // The subject totals the asked lines, 120000 × 1 + 60000 × 2.5 = 270000. now_holds still reports
  // the document's stored total of 1000.
  EXPECT_EQ(about[test_uuid(6)],
            std::make_pair(std::string("سفارش \u2066N-000001\u2069، ۲۷۰,۰۰۰ تومان، اقلام "
                                       "خواسته\u200cشده: \u2068کیک\u2069 × ۱، \u2068قهوه\u2069 × "
                                       "۲\u066b۵"),
                           std::string("این سفارش در این دستگاه اکنون ۱,۰۰۰ تومان است.")));
  // An item the register no longer knows: the issue says what it can, nothing made up.
  EXPECT_EQ(about[test_uuid(5)], std::make_pair(std::string(), std::string()));
}

// This test needs no login, because labels come from the kind or status text alone.
TEST_F(SyncIssuesTest, Labels) {
  const std::string kinds[] = {"order.create",   "order.update",   "order.status", "order.settle",
                               "invoice.create", "expense.create", "menu.toggle",  "menu.price"};
  std::vector<std::string_view> labels;
  for (const auto& kind : kinds) {
    labels.push_back(operation_kind_label(kind));
    // Every known kind gets a label that differs from its own text.
    EXPECT_NE(labels.back(), kind);
  }
  std::sort(labels.begin(), labels.end());
  // After sorting, unique returning end means no two kinds share a label.
  EXPECT_EQ(std::unique(labels.begin(), labels.end()), labels.end());
  // Label lookup is case-sensitive, so an uppercase kind falls back to its own text.
  EXPECT_EQ(operation_kind_label("ORDER.CREATE"), "ORDER.CREATE");

  EXPECT_THAT(std::string(outbox_status_label("synced")), ::testing::HasSubstr("\u200c"));
  EXPECT_NE(outbox_status_label("synced"), outbox_status_label("duplicate"));
  // Pending and sending read the same. An unknown status such as "FAILED" gets the pending label
  // too.
  EXPECT_EQ(outbox_status_label("pending"), outbox_status_label("sending"));
  EXPECT_EQ(outbox_status_label("FAILED"), outbox_status_label("pending"));
  EXPECT_NE(outbox_status_label("failed"), outbox_status_label("conflict"));
  EXPECT_NE(outbox_status_label("duplicate"), outbox_status_label("pending"));
}

// Retry succeeds only for a failed row of the signed-in business that matches the uuid text
// exactly. It resets that row so the next run sends it.
TEST_F(SyncIssuesTest, RetryPutsOnlyAFailedRowOfTheBusinessBack) {
  login();
  add_document(test_uuid(1), "invoice", json{{"total", 1}});
  add_operation(test_uuid(2), "order.update", json{{"local_uuid", "a"}}, "conflict");
  add_operation(test_uuid(3), "invoice.create", json{{"total", 3}}, "failed", 99);
  // Gives the document's creating operation a failed status, attempts and an error, so the reset
  // to pending, zero attempts and no error can be seen.
  exec(
      "UPDATE outbox SET status = 'failed', attempts = 2, last_error = 'refused' "
      "WHERE client_uuid = '" +
      test_uuid(1) + "'");

  // The lowercase lettered uuid is stored and failed. Its uppercase form below does not match it.
  const std::string lettered = "abcdef00-0000-4000-8000-000000000009";
  add_operation(lettered, "invoice.create", json{{"total", 9}}, "failed");
  // Each of these uuids must get a successful false: a conflict row, a failed row of business 99,
  // padded copies of a valid uuid, the uppercase uuid and the empty string.
  for (const std::string& other :
       {test_uuid(2), test_uuid(3), " " + test_uuid(1), test_uuid(1) + " ",
        std::string("ABCDEF00-0000-4000-8000-000000000009"), std::string()}) {
    auto retried = retry_failed_entry(*state_, other);
    ASSERT_TRUE(retried);
    EXPECT_FALSE(*retried) << other;
  }
  // The rejected retries left these rows untouched.
  EXPECT_EQ(outbox_row(test_uuid(2))->status, "conflict");
  EXPECT_EQ(outbox_row(test_uuid(3))->status, "failed");

  auto retried = retry_failed_entry(*state_, test_uuid(1));
  ASSERT_TRUE(retried);
  EXPECT_TRUE(*retried);
  auto row = outbox_row(test_uuid(1));
  EXPECT_EQ(row->status, "pending");
  EXPECT_EQ(row->attempts, 0u);
  EXPECT_FALSE(row->last_error);
  // The row is now pending rather than failed, so a second retry is refused.
  EXPECT_FALSE(*retry_failed_entry(*state_, test_uuid(1)));
  // The conflict row and the lettered failed row remain. Row 3 belongs to business 99 and is not
  // listed.
  ASSERT_EQ(list_sync_issues(*state_)->size(), 2u);  // the conflict and the lettered row

  // The next run sends it again, and it is taken.
  ASSERT_TRUE(run_sync(*state_));
  // Both the outbox row and its local document end synced after the run.
  EXPECT_EQ(outbox_row(test_uuid(1))->status, "synced");
  EXPECT_EQ(document_state_text(document(test_uuid(1))->state), "synced");
}

// Without login there is no device session. The issue list is empty, retry fails with a validation
// error, and the row keeps its status.
TEST_F(SyncIssuesTest, WithoutADeviceSession) {
  add_operation(test_uuid(1), "invoice.create", json::object(), "failed");
  auto issues = list_sync_issues(*state_);
  ASSERT_TRUE(issues);
  EXPECT_TRUE(issues->empty());
  auto retried = retry_failed_entry(*state_, test_uuid(1));
  ASSERT_FALSE(retried);
  EXPECT_EQ(retried.error().kind(), ErrorKind::validation);
  EXPECT_EQ(retried.error().payload(), kNoSessionText);
  EXPECT_EQ(outbox_row(test_uuid(1))->status, "failed");
}

}  // namespace
}  // namespace zelkor::sync_test
