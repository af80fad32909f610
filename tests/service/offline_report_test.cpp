/*
 * Exercises build_offline_report against the fixture's database. Document rows are written
 * straight into local_documents with SQL, while menu changes go through the menu service and so
 * leave outbox and audit rows. The tests pin down which rows count (only the session's business),
 * how kinds and states are bucketed, how the amount adds magnitudes past the 64-bit range, and
 * which audit rows are listed and in what order.
 */
#include "service/offline_report.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "offline_fixture.h"
#include "service/menu_changes.h"
#include "storage/session_store.h"

namespace zelkor::offline_test {
namespace {

class OfflineReportTest : public OfflineTest {
 protected:
  // Writes only a local_documents row with fixed device 'd', user 7, local number 'N' and one day,
  // so no outbox or audit row comes with it; only uuid, kind, total, state and business vary.
  void insert(const std::string& uuid, const std::string& kind, std::int64_t total,
              const std::string& state, std::int64_t business = kBusiness) {
    exec(
        "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
        "local_number, payload, total, state, local_date, created_at) VALUES ('" +
        uuid + "', " + std::to_string(business) + ", 'd', 7, '" + kind + "', 'N', '{}', " +
        std::to_string(total) + ", '" + state + "', '2025-01-01', '2025-01-01T10:00:00Z')");
  }
};

TEST_F(OfflineReportTest, WithoutSessionTheReportIsEmpty) {
  // With no session the report is still a success, equal to a default-constructed OfflineReport
  // rather than an error.
  exec("DELETE FROM device_session");
  auto r = build_offline_report(state());
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, OfflineReport{});
}

TEST_F(OfflineReportTest, CountsEveryDocumentOfTheBusinessByKindAndState) {
  // Six rows belong to kBusiness, while g belongs to another business and is left out: pending a
  // and e, synced b and f, failed c, conflict d; orders a, invoices b and c, expenses d and e.
  insert("a", "order", 1000, "pending");
  insert("b", "invoice", -300, "synced");
  insert("c", "invoice", 200, "failed");
  insert("d", "expense", 50, "conflict");
  insert("e", "expense", 5, "sending");  // an unexpected state counts as pending
  insert("f", "gift", 1, "synced");      // an unknown kind counts in the total only
  insert("g", "invoice", 7777, "pending", kBusiness + 1);
  seed_menu({item(1, "Tea", 1000)});
  ASSERT_TRUE(set_menu_item_price(state(), 1, 1100));
  ASSERT_TRUE(set_menu_item_active(state(), 1, false));
  ASSERT_TRUE(set_menu_item_active(state(), 1, true));
  // Three menu changes (price, off, on) leave three outbox rows; the oldest is marked synced and
  // the newest duplicate, so only the middle one still counts as pending.
  exec("UPDATE outbox SET status = 'synced' WHERE rowid = (SELECT MIN(rowid) FROM outbox)");
  exec("UPDATE outbox SET status = 'duplicate' WHERE rowid = (SELECT MAX(rowid) FROM outbox)");

  auto r = build_offline_report(state());
  ASSERT_TRUE(r) << app_error_text(r.error());
  // The amount adds magnitudes: 1000 + 300 + 200 + 50 + 5 + 1 = 1556, and g's 7777 is not in it.
  EXPECT_EQ(r->documents_total, 6);
  EXPECT_EQ(r->documents_amount_label, "۱,۵۵۶ تومان");  // -300 counts as 300
  EXPECT_EQ(r->orders_total, 1);
  EXPECT_EQ(r->invoices_total, 2);
  EXPECT_EQ(r->expenses_total, 2);
  EXPECT_EQ(r->documents_pending, 2);
  EXPECT_EQ(r->documents_synced, 2);
  EXPECT_EQ(r->documents_failed, 1);
  EXPECT_EQ(r->documents_conflict, 1);
  EXPECT_EQ(r->menu_changes_total, 3);
  EXPECT_EQ(r->menu_changes_pending, 1);
  // Audit rows run newest first: the last toggle leads and the price change, made first, comes
  // third.
  ASSERT_EQ(r->audits.size(), 3U);
  EXPECT_EQ(r->audits[0].event, "menu.toggle");
  EXPECT_EQ(r->audits[0].event_label, "فعال/غیرفعال منو");
  // The menu's item by its name, not its id.
  EXPECT_EQ(r->audits[0].detail, "آیتم \u2068Tea\u2069");
  EXPECT_EQ(r->audits[0].time_label, "۱۴۰۳/۱۲/۱۱ ۱۳:۳۰");
  EXPECT_EQ(r->audits[2].event_label, "تغییر قیمت منو");
}

// A document's row names it by its local number, as the ledger and its receipt do.
TEST_F(OfflineReportTest, AnAuditRowNamesItsDocumentByItsLocalNumber) {
  exec(
      "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
      "local_number, payload, total, state, local_date, created_at) VALUES "
      "('3fa85f64-5717-4562-b3fc-2c963f66afa6', 42, 'd', 7, 'invoice', 'INV-54e57cca-000001', "
      "'{}', 5000, 'pending', '2025-01-01', '2025-01-01T10:00:00Z')");
  ASSERT_TRUE(
      insert_audit(store(), kBusiness, kCashier, "offline_invoice",
                   {{"client_uuid", "3fa85f64-5717-4562-b3fc-2c963f66afa6"}, {"total", 5000}}));
  auto r = build_offline_report(state());
  ASSERT_TRUE(r) << app_error_text(r.error());
  ASSERT_FALSE(r->audits.empty());
  EXPECT_EQ(r->audits.front().detail, "\u2066INV-54e57cca-000001\u2069 \u00b7 ۵,۰۰۰ تومان");
}

TEST_F(OfflineReportTest, ListsTheTwentyNewestAuditRowsOfTheBusiness) {
  // 25 audits for kBusiness plus one for another business; only the 20 newest of its own are kept,
  // so failures 25 down to 6 appear and the logout never does.
  for (int i = 1; i <= 25; ++i) {
    ASSERT_TRUE(insert_audit(store(), kBusiness, kCashier, "pin_failed", {{"failures", i}}));
  }
  ASSERT_TRUE(insert_audit(store(), kBusiness + 1, kCashier, "logout", nlohmann::json::object()));
  auto r = build_offline_report(state());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->audits.size(), 20U);
  EXPECT_EQ(r->audits.front().detail, "تلاش ناموفق: ۲۵");
  EXPECT_EQ(r->audits.back().detail, "تلاش ناموفق: ۶");
  EXPECT_EQ(r->audits.front().event_label, "PIN نادرست");
  // No document was inserted here, so the amount label reads zero rather than being empty.
  EXPECT_EQ(r->documents_amount_label, "۰ تومان");
}

// The days of a long history together may pass the top of the signed 64-bit range though no
// single day can: the amount is their exact sum, never a figure that stopped at the top.
TEST_F(OfflineReportTest, AnAmountPastTheRangeIsTheExactSumOfEveryDay) {
  constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kBottom = std::numeric_limits<std::int64_t>::min();
  struct Document {
    const char* kind;
    std::int64_t total;
    const char* state;
  };
  struct Case {
    const char* name;
    std::vector<Document> documents;  // one a day
    const char* label;
  };
  // Case one is 2 × 9,223,372,036,854,775,807 + 5; in case three kTop - 1000 and the magnitude
  // 1000 add back to exactly kTop.
  const Case cases[] = {
      {"one kind and state past the range",
       {{"invoice", kTop, "pending"}, {"invoice", kTop, "pending"}, {"invoice", 5, "pending"}},
       "۱۸,۴۴۶,۷۴۴,۰۷۳,۷۰۹,۵۵۱,۶۱۹ تومان"},
      {"groups each within the range, past it together",
       {{"invoice", kTop, "pending"},
        {"invoice", kTop, "synced"},
        {"expense", kBottom, "conflict"},
        {"order", 1000, "failed"}},
       "۲۷,۶۷۰,۱۱۶,۱۱۰,۵۶۴,۳۲۸,۴۲۱ تومان"},
      {"the top of the range itself",
       {{"invoice", kTop - 1000, "pending"}, {"expense", -1000, "synced"}},
       "۹,۲۲۳,۳۷۲,۰۳۶,۸۵۴,۷۷۵,۸۰۷ تومان"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty table so an earlier case's rows do not add to its sum.
    exec("DELETE FROM local_documents");
    int day = 1;
    for (const Document& d : c.documents) {
      // Days are zero-padded to two digits, giving each document its own valid day.
      const std::string date = "2025-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
      exec(
          "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
          "local_number, payload, total, state, local_date, created_at) VALUES ('u" +
          std::to_string(day) + "', " + std::to_string(kBusiness) + ", 'd', 7, '" + d.kind +
          "', 'N', '{}', " + std::to_string(d.total) + ", '" + d.state + "', '" + date + "', '" +
          date + "T10:00:00Z')");
      ++day;
    }
    auto r = build_offline_report(state());
    ASSERT_TRUE(r) << app_error_text(r.error());
    EXPECT_EQ(r->documents_total, static_cast<std::int64_t>(c.documents.size()));
    EXPECT_EQ(r->documents_amount_label, c.label);
  }
}
}  // namespace
}  // namespace zelkor::offline_test
