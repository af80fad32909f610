// The backlog counts, the counts of a copy and the recent audit list.
#include "storage/report_queries.h"

#include <gtest/gtest.h>

#include "storage/session_store.h"
#include "storage/storage_texts.h"
#include "store_fixture.h"

namespace zelkor::storage_test {
namespace {

using ReportQueriesTest = StoreTest;

// Each of the six statuses gets one row for business 12 and one for business 13, twelve rows in
// all; the expected counts show which of business 12's six rows the backlog counts take in, and
// that the other business's rows are left out.
TEST_F(ReportQueriesTest, BacklogAndOpenOperationCounts) {
  EXPECT_EQ(*outbox_backlog_counts(store(), 12), (BacklogCounts{0, 0}));
  int n = 0;
  for (const char* status : {"pending", "sending", "synced", "duplicate", "failed", "conflict"}) {
    for (const std::int64_t business : {12, 13}) {
      // Client uuids u0 to u11 come from the running counter n, so no two rows share one.
      exec(
          "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
          "client_created_at, status) VALUES ('u" +
          std::to_string(n++) + "', " + std::to_string(business) +
          ", 'd', 1, 'invoice.create', '{}', 'x', '" + status + "')");
    }
  }
  EXPECT_EQ(*outbox_backlog_counts(store(), 12), (BacklogCounts{3, 1}));
  // A business with no rows gets zeros, not an error.
  EXPECT_EQ(*outbox_backlog_counts(store(), 99), (BacklogCounts{0, 0}));
  // This count takes no business, so the rows of both businesses are counted.
  auto open_ops = store().with_connection([](Connection& c) { return count_open_outbox(c); });
  ASSERT_TRUE(open_ops);
  EXPECT_EQ(*open_ops, 8);  // 4 per business
  // The rows went straight into outbox, so the document count stays zero.
  auto docs = store().with_connection([](Connection& c) { return count_local_documents(c); });
  ASSERT_TRUE(docs);
  EXPECT_EQ(*docs, 0);
}

// Business 13's rows are interleaved with business 12's to show they are filtered out; of e1 to
// e30, the twenty newest run from e30 down to e11 (30 - 20 + 1).
TEST_F(ReportQueriesTest, RecentAuditIsTheTwentyNewestOfTheBusiness) {
  for (int i = 1; i <= 30; ++i) {
    ASSERT_TRUE(insert_audit(store(), 12, 5, "e" + std::to_string(i), nlohmann::json{{"i", i}}));
    ASSERT_TRUE(insert_audit(store(), 13, 5, "other", nlohmann::json::object()));
  }
  auto events = store().with_connection([](Connection& c) { return recent_audit_events(c, 12); });
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 20u);
  // The payload comes back as compact JSON text, and the time is the fixture clock's, which is the
  // same for every row.
  EXPECT_EQ(events->front(), (AuditRecord{"e30", R"({"i":30})", "2025-03-01T10:00:00Z"}));
  EXPECT_EQ(events->back().event, "e11");
  for (const AuditRecord& r : *events) EXPECT_NE(r.event, "other");
}

// With the table gone the query fails; the error keeps the fixed text and puts the engine's
// message in the detail.
TEST_F(ReportQueriesTest, CountFailureIsAStorageError) {
  exec("DROP TABLE outbox");
  auto r = outbox_backlog_counts(store(), 12);
  ASSERT_FALSE(r);
  EXPECT_EQ(
      r.error(),
      AppError::storage(std::string(kDatabaseFailedText)).with_detail("no such table: outbox"));
}

}  // namespace
}  // namespace zelkor::storage_test
