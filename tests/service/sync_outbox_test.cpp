// The sync run's outbox statements on a real store: which rows are loaded, that only changed
// rows are written back, all or nothing, and that the load does not walk accepted history.
#include "service/sync_outbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class SyncOutboxTest : public SyncTest {
 protected:
  std::vector<std::string> uuids(const std::vector<OutboxEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.client_uuid);
    return out;
  }
};

TEST_F(SyncOutboxTest, LoadsTheBusinessRowsTheServerHasNotAccepted) {
  const json payload = {{"total", 1}};
  add_operation(test_uuid(1), "invoice.create", payload, "synced");
  add_operation(test_uuid(2), "invoice.create", payload, "duplicate");
  add_operation(test_uuid(3), "invoice.create", payload, "pending", kBusiness,
                "2026-01-01T00:00:03Z");
  add_operation(test_uuid(4), "invoice.create", payload, "failed", kBusiness,
                "2026-01-01T00:00:02Z");
  add_operation(test_uuid(5), "invoice.create", payload, "conflict", kBusiness,
                "2026-01-01T00:00:02Z");
  add_operation(test_uuid(6), "invoice.create", payload, "sending");
  add_operation(test_uuid(7), "invoice.create", payload, "Synced");  // unknown: pending
  add_operation(test_uuid(8), "invoice.create", payload, "", kBusiness);
  add_operation(test_uuid(9), "invoice.create", payload, "zzz", kBusiness);
  add_operation(test_uuid(10), "invoice.create", payload, "pending", 99);

  auto loaded = load_unaccepted_outbox_entries(*store_, kBusiness);
  ASSERT_TRUE(loaded) << app_error_text(loaded.error());
  EXPECT_THAT(uuids(*loaded), ElementsAre(test_uuid(6), test_uuid(7), test_uuid(8), test_uuid(9),
                                          test_uuid(4), test_uuid(5), test_uuid(3)));
  EXPECT_EQ((*loaded)[0].status, OutboxStatus::sending);
  EXPECT_EQ((*loaded)[1].status, OutboxStatus::pending);
  EXPECT_EQ((*loaded)[3].status, OutboxStatus::pending);
  EXPECT_EQ((*loaded)[4].status, OutboxStatus::failed);
  EXPECT_EQ((*loaded)[0].payload, payload);
}

TEST_F(SyncOutboxTest, WritesBackOnlyChangedRowsInOneTransaction) {
  for (int n = 1; n <= 4; ++n) add_operation(test_uuid(n), "invoice.create", json{{"n", n}});
  exec(
      "CREATE TABLE write_log (uuid TEXT);"
      "CREATE TRIGGER log_writes AFTER UPDATE ON outbox BEGIN "
      "INSERT INTO write_log VALUES (new.client_uuid); END;");

  auto loaded = load_unaccepted_outbox_entries(*store_, kBusiness);
  ASSERT_TRUE(loaded);
  std::vector<OutboxOutcome> before;
  for (const auto& e : *loaded) before.push_back(outbox_outcome(e));
  auto& entries = *loaded;
  entries[1].status = OutboxStatus::synced;
  entries[1].server_id = 5001;
  entries[1].server_version = "1";
  entries[1].processed_at = "";
  entries[1].attempts = 1;
  entries[3].last_error = "later";

  ASSERT_TRUE(save_changed_outbox_entries(*store_, before, entries));
  EXPECT_EQ(count("SELECT COUNT(*) FROM write_log"), 2);
  auto second = outbox_row(test_uuid(2));
  EXPECT_EQ(second->status, "synced");
  EXPECT_EQ(second->server_id, 5001);
  EXPECT_EQ(second->processed_at, "");
  EXPECT_EQ(second->payload, R"({"n":2})");
  EXPECT_EQ(outbox_row(test_uuid(4))->last_error, "later");
  EXPECT_EQ(outbox_row(test_uuid(1))->status, "pending");

  // A failing statement part way leaves every row as it was.
  exec("CREATE TRIGGER refuse_fourth BEFORE UPDATE ON outbox WHEN new.client_uuid = '" +
       test_uuid(4) + "' BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
  std::vector<OutboxOutcome> unchanged;
  for (const auto& e : entries) unchanged.push_back(outbox_outcome(e));
  entries[0].status = OutboxStatus::failed;
  entries[3].status = OutboxStatus::conflict;
  auto saved = save_changed_outbox_entries(*store_, unchanged, entries);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), ErrorKind::storage);
  EXPECT_EQ(outbox_row(test_uuid(1))->status, "pending");
  EXPECT_EQ(outbox_row(test_uuid(4))->status, "pending");
}

TEST_F(SyncOutboxTest, TheLoadDoesNotWalkAcceptedHistory) {
  const std::string sql = "EXPLAIN QUERY PLAN " + unaccepted_outbox_rows_sql();
  auto plan = store_->with_connection([&](Connection& c) -> DbResult<std::string> {
    auto stmt = Statement::prepare(c, sql);
    if (!stmt) return fail(stmt.error());
    std::string all;
    for (;;) {
      auto row = stmt->step();
      if (!row) return fail(row.error());
      if (!*row) break;
      auto detail = stmt->text(3);
      if (!detail) return fail(detail.error());
      all += *detail + "\n";
    }
    return all;
  });
  ASSERT_TRUE(plan);
  EXPECT_THAT(*plan, HasSubstr("outbox_status"));
  EXPECT_THAT(*plan, Not(HasSubstr("SCAN outbox\n")));
}

}  // namespace
}  // namespace zelkor::sync_test
