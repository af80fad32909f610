// The sync run's outbox statements on a real store: which rows are loaded, that only changed
// rows are written back, all or nothing, and that the load does not walk accepted history.
#include "service/sync_outbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Turns the loaded entries into their client_uuids in order, so whole lists can be compared at
// once.
class SyncOutboxTest : public SyncTest {
 protected:
  std::vector<std::string> uuids(const std::vector<OutboxEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.client_uuid);
    return out;
  }
};

// Rows 1 (synced), 2 (duplicate) and 10 (business 99) are not loaded. The loaded rows come oldest
// client_created_at first: rows 6 to 9 at the default 00:00:01, rows 4 and 5 at 00:00:02, and row
// 3 at 00:00:03.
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
  // Unknown status texts such as "Synced", "" and "zzz" load as pending.
  EXPECT_EQ((*loaded)[1].status, OutboxStatus::pending);
  EXPECT_EQ((*loaded)[3].status, OutboxStatus::pending);
  EXPECT_EQ((*loaded)[4].status, OutboxStatus::failed);
  // The stored payload text is parsed back to the same json.
  EXPECT_EQ((*loaded)[0].payload, payload);
}

TEST_F(SyncOutboxTest, WritesBackOnlyChangedRowsInOneTransaction) {
  for (int n = 1; n <= 4; ++n) add_operation(test_uuid(n), "invoice.create", json{{"n", n}});
  // The trigger logs every UPDATE on outbox, so the count below shows how many rows were actually
  // written.
  exec(
      "CREATE TABLE write_log (uuid TEXT);"
      "CREATE TRIGGER log_writes AFTER UPDATE ON outbox BEGIN "
      "INSERT INTO write_log VALUES (new.client_uuid); END;");

  auto loaded = load_unaccepted_outbox_entries(*store_, kBusiness);
  ASSERT_TRUE(loaded);
  std::vector<OutboxOutcome> before;
  // This snapshot is the baseline. The save writes only entries whose outcome differs from it.
  for (const auto& e : *loaded) before.push_back(outbox_outcome(e));
  auto& entries = *loaded;
  entries[1].status = OutboxStatus::synced;
  entries[1].server_id = 5001;
  entries[1].server_version = "1";
  // An empty processed_at is written as empty text, not NULL.
  entries[1].processed_at = "";
  entries[1].attempts = 1;
  entries[3].last_error = "later";

  ASSERT_TRUE(save_changed_outbox_entries(*store_, before, entries));
  // Only entries 1 and 3 changed, so exactly two rows were updated.
  EXPECT_EQ(count("SELECT COUNT(*) FROM write_log"), 2);
  auto second = outbox_row(test_uuid(2));
  EXPECT_EQ(second->status, "synced");
  EXPECT_EQ(second->server_id, 5001);
  EXPECT_EQ(second->processed_at, "");
  // The payload is not among the written columns; its stored text stays as add_operation wrote it.
  EXPECT_EQ(second->payload, R"({"n":2})");
  EXPECT_EQ(outbox_row(test_uuid(4))->last_error, "later");
  EXPECT_EQ(outbox_row(test_uuid(1))->status, "pending");

  // A failing statement part way leaves every row as it was.
  exec("CREATE TRIGGER refuse_fourth BEFORE UPDATE ON outbox WHEN new.client_uuid = '" +
       test_uuid(4) + "' BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
  // The baseline is now the current entries, so rows 1 and 4 count as changed. Aborting row 4's
  // update must also undo row 1's update.
  std::vector<OutboxOutcome> unchanged;
  for (const auto& e : entries) unchanged.push_back(outbox_outcome(e));
  entries[0].status = OutboxStatus::failed;
  entries[3].status = OutboxStatus::conflict;
  auto saved = save_changed_outbox_entries(*store_, unchanged, entries);
  ASSERT_FALSE(saved);
  // A trigger abort surfaces as a storage error.
  EXPECT_EQ(saved.error().kind(), ErrorKind::storage);
  EXPECT_EQ(outbox_row(test_uuid(1))->status, "pending");
  EXPECT_EQ(outbox_row(test_uuid(4))->status, "pending");
}

TEST_F(SyncOutboxTest, TheLoadDoesNotWalkAcceptedHistory) {
  // Asks SQLite how it would run the exact statement the load uses.
  const std::string sql = "EXPLAIN QUERY PLAN " + unaccepted_outbox_rows_sql();
  auto plan = store_->with_connection([&](Connection& c) -> DbResult<std::string> {
    auto stmt = Statement::prepare(c, sql);
    if (!stmt) return fail(stmt.error());
    std::string all;
    for (;;) {
      auto row = stmt->step();
      if (!row) return fail(row.error());
      if (!*row) break;
      // Column 3 of EXPLAIN QUERY PLAN is the step's detail text.
      auto detail = stmt->text(3);
      if (!detail) return fail(detail.error());
      all += *detail + "\n";
    }
    return all;
  });
  ASSERT_TRUE(plan);
  // The plan must use the outbox_status index. The newline matches only a bare full scan, not one
  // that names an index.
  EXPECT_THAT(*plan, HasSubstr("outbox_status"));
  EXPECT_THAT(*plan, Not(HasSubstr("SCAN outbox\n")));
}

// The menu versions written from each run's accepted changes alone end where a refresh over
// every accepted menu change of the history would put them: each item at the version of its
// change accepted last (by run, then in push order), whatever the texts are. Runs push the
// oldest unaccepted changes first, so changes refused or failing in one run are accepted later
// beside newer ones.
TEST_F(SyncOutboxTest, MenuVersionsOfRandomRunsMatchAFullRefresh) {
  constexpr int kItems = 12;
  // The fixed seed makes every run's choices repeat from one test run to the next.
  std::mt19937 rng(20260101);
  for (int id = 1; id <= kItems; ++id) {
    // Every item starts at version 'v0', which full_refresh uses when an item has no accepted
    // change.
    exec("INSERT INTO menu_items (business_id, id, name, price, version, updated_at) VALUES (" +
         std::to_string(kBusiness) + ", " + std::to_string(id) + ", 'item', 100, 'v0', 't')");
  }
  // Counts items whose version differs from the server_version of their last accepted menu change.
  // That last change is picked by processed_at, then client_created_at, then uuid, skipping NULL
  // and empty versions. Zero means the stored versions agree with a full refresh.
  const std::string full_refresh =
      "SELECT COUNT(*) FROM menu_items m WHERE m.business_id = " + std::to_string(kBusiness) +
      " AND m.version IS NOT COALESCE((SELECT o.server_version FROM outbox o "
      "WHERE o.business_id = m.business_id AND o.kind IN ('menu.price','menu.toggle') "
      "AND o.status IN ('synced','duplicate') AND o.server_version IS NOT NULL "
      "AND o.server_version != '' AND json_extract(o.payload, '$.item_id') = m.id "
      "ORDER BY o.processed_at DESC, o.client_created_at DESC, o.client_uuid DESC LIMIT 1), "
      "'v0')";
  const OutboxStatus outcomes[] = {OutboxStatus::synced, OutboxStatus::duplicate,
                                   OutboxStatus::conflict, OutboxStatus::failed,
                                   OutboxStatus::pending};
  int next = 0;
  for (int run = 0; run < 60; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // Adds zero to five menu changes per run with rising created times. For example, next = 75
    // gives "2026-01-01T00:01:15Z".
    for (int added = static_cast<int>(rng() % 6); added > 0; --added, ++next) {
      char created[32];
      std::snprintf(created, sizeof created, "2026-01-01T%02d:%02d:%02dZ", next / 3600,
                    next / 60 % 60, next % 60);
      add_operation(test_uuid(next), rng() % 2 ? "menu.price" : "menu.toggle",
                    json{{"item_id", 1 + rng() % kItems}, {"price", 100}}, "pending", kBusiness,
                    created);
    }
    // Mixes in an invoice operation now and then; it has no item and must leave the menu alone.
    if (next % 7 == 0) add_operation(test_uuid(next++), "invoice.create", json{{"total", 1}});
    auto entries = load_unaccepted_outbox_entries(*store_, kBusiness);
    ASSERT_TRUE(entries) << app_error_text(entries.error());
    // Only the eight oldest are settled; the rest stay unaccepted into later runs.
    if (entries->size() > 8) entries->resize(8);  // a push takes the oldest
    std::vector<OutboxOutcome> before;
    for (const OutboxEntry& entry : *entries) before.push_back(outbox_outcome(entry));
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "run-%04d", run);
    for (OutboxEntry& entry : *entries) {
      // Version choice 0 leaves no version, 1 gives an empty one and anything else one letter.
      // Neither of the first two may move an item's version.
      entry.status = outcomes[rng() % std::size(outcomes)];
      const unsigned version = rng() % 5;
      entry.server_version =
          version == 0 ? std::nullopt
          : version == 1
              ? std::optional<std::string>("")
              : std::optional<std::string>(std::string(1, static_cast<char>('a' + rng() % 26)));
      // The zero-padded stamp, such as "run-0007", makes processed_at sort in run order.
      entry.processed_at = stamp;
    }
    ASSERT_TRUE(save_changed_outbox_entries(*store_, before, *entries));
    // Checked after every save, not only at the end.
    ASSERT_EQ(count(full_refresh), 0);
  }
  // Shows that enough accepted versions landed for the comparison to mean something.
  EXPECT_GT(count("SELECT COUNT(*) FROM menu_items WHERE version != 'v0'"), kItems / 2);
}

}  // namespace
}  // namespace zelkor::sync_test
