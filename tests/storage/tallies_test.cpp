// The running tallies against the plain statements they stand for: random histories written
// through the store's own statements and behind its back (inserts, edits, state refreshes,
// status changes, deletes) leave the local numbers, the offline report's rows, the backlog
// counts and the tallies themselves equal to counting every row; an older store gets them
// filled at its next open.
#include "storage/tallies.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "storage/document_states.h"
#include "storage/document_store.h"
#include "storage/report_queries.h"
#include "store_fixture.h"

namespace zelkor::storage_test {
namespace {

constexpr std::int64_t kBusinesses[] = {12, 13};
constexpr const char* kKinds[] = {"invoice", "order", "expense", "note"};
constexpr const char* kStates[] = {"pending", "synced", "failed", "conflict", "odd"};
constexpr const char* kStatuses[] = {"pending", "sending",  "synced", "duplicate",
                                     "failed",  "conflict", "odd"};
constexpr const char* kOperationKinds[] = {"menu.price", "menu.toggle", "order.update",
                                           "invoice.create"};

// The plain statements: every document and operation counted.
constexpr const char* kPlainGroups =
    "SELECT business_id, kind, state, COUNT(*) AS documents, SUM(ABS(total)) AS amount "
    "FROM local_documents GROUP BY business_id, kind, state";
constexpr const char* kPlainOperations =
    "SELECT business_id, kind, status, COUNT(*) AS operations FROM outbox "
    "GROUP BY business_id, kind, status";

class TalliesTest : public StoreTest {
 protected:
  // Rows on either side that the other does not have.
  void expect_tallies_equal_counts() {
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM (") + kPlainGroups +
                    " EXCEPT SELECT business_id, kind, state, documents, amount FROM "
                    "document_tallies)"),
              0);
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM (SELECT business_id, kind, state, "
                                "documents, amount FROM document_tallies WHERE documents > 0 "
                                "EXCEPT ") +
                    kPlainGroups + ")"),
              0);
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM (") + kPlainOperations +
                    " EXCEPT SELECT business_id, kind, status, operations FROM outbox_tallies)"),
              0);
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM (SELECT business_id, kind, status, "
                                "operations FROM outbox_tallies WHERE operations > 0 EXCEPT ") +
                    kPlainOperations + ")"),
              0);
  }

  // What the store's readers answer, against the plain statements.
  void expect_readers_equal_counts() {
    for (const std::int64_t business : kBusinesses) {
      const std::string b = std::to_string(business);
      for (const char* kind : kKinds) {
        auto number = next_local_number(store(), business, "abc-def", kind);
        ASSERT_TRUE(number);
        const std::int64_t plain =
            count("SELECT COUNT(*) FROM local_documents WHERE business_id = " + b +
                  " AND kind = '" + kind + "'");
        EXPECT_EQ(*number, format_local_number(kind, "abc-def", plain + 1)) << kind;
      }
      auto tallied = tallied_backlog_counts(store(), business);
      auto plain_backlog = outbox_backlog_counts(store(), business);
      ASSERT_TRUE(tallied);
      ASSERT_TRUE(plain_backlog);
      EXPECT_EQ(*tallied, *plain_backlog);
      auto rows = load_offline_report_rows(store(), business);
      ASSERT_TRUE(rows);
      std::int64_t documents = 0;
      WideAmount amount = 0;
      for (const DocumentGroup& group : rows->groups) {
        documents += group.count;
        amount += group_amount(group);
      }
      EXPECT_EQ(static_cast<std::int64_t>(rows->groups.size()),
                count("SELECT COUNT(*) FROM (SELECT DISTINCT kind, state FROM local_documents "
                      "WHERE business_id = " +
                      b + ")"));
      EXPECT_EQ(documents, count("SELECT COUNT(*) FROM local_documents WHERE business_id = " + b));
      EXPECT_EQ(static_cast<std::int64_t>(amount),
                count("SELECT COALESCE(SUM(ABS(total)), 0) FROM local_documents WHERE "
                      "business_id = " +
                      b));
      EXPECT_EQ(rows->menu_changes, count("SELECT COUNT(*) FROM outbox WHERE business_id = " + b +
                                          " AND kind IN ('menu.price','menu.toggle')"));
      EXPECT_EQ(rows->open_menu_changes,
                count("SELECT COUNT(*) FROM outbox WHERE business_id = " + b +
                      " AND kind IN ('menu.price','menu.toggle') AND status IN "
                      "('pending','sending','failed')"));
    }
  }

  LocalDocument document(std::mt19937& rng, int n) {
    LocalDocument d;
    d.client_uuid = "doc-" + std::to_string(n);
    d.business_id = kBusinesses[rng() % 2];
    d.device_id = "abc-def";
    d.user_id = 5;
    set_stored_kind(d, kKinds[rng() % 4]);
    d.local_number = "N-" + std::to_string(n);
    d.payload = "{}";
    d.total = static_cast<std::int64_t>(rng() % 20001) - 2000;
    d.local_date = "2025-03-0" + std::to_string(1 + rng() % 3);
    d.created_at = "2025-03-01T10:00:00Z";
    return d;
  }
};

TEST_F(TalliesTest, RandomHistoriesAgreeWithCountingEveryRow) {
  std::mt19937 rng(20250305);
  int documents = 0;
  int operations = 0;
  for (int step = 0; step < 1500; ++step) {
    const std::string doc = "doc-" + std::to_string(documents > 0 ? rng() % documents : 0);
    switch (rng() % 9) {
      case 0:
      case 1:
      case 2: {  // a new document with its creating operation
        ASSERT_TRUE(insert_document_with_outbox(store(), document(rng, documents++)));
        break;
      }
      case 3: {  // an order edit: new payload and total, the order pending, the edit queued
        OutboxEntry edit;
        edit.client_uuid = "edit-" + std::to_string(operations++);
        edit.business_id = kBusinesses[rng() % 2];
        edit.device_id = "abc-def";
        edit.user_id = 5;
        edit.kind = "order.update";
        edit.payload = nlohmann::json{{"local_uuid", doc}};
        edit.client_created_at = "2025-03-01T10:00:00Z";
        (void)update_order_with_outbox(store(), edit.business_id, doc, "{}",
                                       static_cast<std::int64_t>(rng() % 5000), edit);
        break;
      }
      case 4: {  // a queued operation of any kind, menu changes among them
        exec(
            "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
            "client_created_at, status) VALUES ('op-" +
            std::to_string(operations++) + "', " + std::to_string(kBusinesses[rng() % 2]) +
            ", 'abc-def', 5, '" + kOperationKinds[rng() % 4] + R"(', '{"item_id":1}', 't', ')" +
            kStatuses[rng() % 7] + "')");
        break;
      }
      case 5: {  // the server's outcome of some operations, and the documents' states after it
        exec(std::string("UPDATE outbox SET status = '") + kStatuses[rng() % 7] +
             "' WHERE rowid % 7 = " + std::to_string(rng() % 7));
        if (rng() % 2) {
          ASSERT_TRUE(refresh_document_states(store()));
        } else {
          const std::vector<std::string> named = {doc, "edit-" + std::to_string(rng() % 50)};
          ASSERT_TRUE(refresh_document_states_for(store(), named));
        }
        break;
      }
      case 6:  // a document's state, kind or total changed behind the store's back
        exec(std::string("UPDATE local_documents SET state = '") + kStates[rng() % 5] +
             "', total = total + " + std::to_string(rng() % 100) + " WHERE client_uuid = '" + doc +
             "'");
        if (rng() % 4 == 0) {
          exec(std::string("UPDATE local_documents SET kind = '") + kKinds[rng() % 4] +
               "', business_id = " + std::to_string(kBusinesses[rng() % 2]) +
               " WHERE client_uuid = '" + doc + "'");
        }
        break;
      case 7:  // rows removed
        exec("DELETE FROM local_documents WHERE client_uuid = '" + doc + "'");
        exec("DELETE FROM outbox WHERE rowid = (SELECT MAX(rowid) FROM outbox)");
        break;
      default:  // a row replaced by a conflict policy
        exec(
            "INSERT OR REPLACE INTO local_documents (client_uuid, business_id, device_id, "
            "user_id, kind, local_number, payload, total, state, local_date, created_at) "
            "VALUES ('" +
            doc + "', 13, 'abc-def', 5, 'invoice', 'R', '{}', 77, 'synced', '2025-03-02', 't')");
        break;
    }
    if (step % 100 == 99) {
      SCOPED_TRACE("step " + std::to_string(step));
      ASSERT_NO_FATAL_FAILURE(expect_tallies_equal_counts());
      ASSERT_NO_FATAL_FAILURE(expect_readers_equal_counts());
    }
  }
  EXPECT_GT(count("SELECT COUNT(*) FROM local_documents"), 200);
}

// A store written before the tallies existed (no tables, no triggers) gets both at its next
// open, filled from its rows; totals at the ends of the range neither fail the open nor the
// report, whose amount is their exact sum even past the top of the range.
TEST_F(TalliesTest, AnOlderStoreIsFilledAtItsNextOpen) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> totals;
    WideAmount amount;
  };
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const Case cases[] = {
      {"the largest total once", {kMax, 5}, WideAmount{kMax} + 5},
      {"the largest total twice", {kMax, kMax, 1}, WideAmount{kMax} * 2 + 1},
      {"the most negative total", {std::numeric_limits<std::int64_t>::min()}, kMax},
      {"plain totals", {1000, -250, 0, 40}, 1290},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)store();
    exec(
        "DELETE FROM local_documents; DELETE FROM outbox;"
        "DROP TABLE document_tallies; DROP TABLE outbox_tallies;"
        "DROP TRIGGER document_tallies_insert; DROP TRIGGER document_tallies_update;"
        "DROP TRIGGER document_tallies_delete; DROP TRIGGER outbox_tallies_insert;"
        "DROP TRIGGER outbox_tallies_update; DROP TRIGGER outbox_tallies_delete;");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'trigger'"), 0);
    int n = 0;
    for (const std::int64_t total : c.totals) {
      const std::string uuid = "old-" + std::to_string(n++);
      exec(
          "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
          "local_number, payload, total, state, local_date, created_at) VALUES ('" +
          uuid + "', 12, 'abc-def', 5, 'invoice', 'N', '{}', " + std::to_string(total) +
          ", 'synced', '2025-03-01', 't')");
      exec(
          "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
          "client_created_at, status) VALUES ('" +
          uuid + "', 12, 'abc-def', 5, 'menu.price', '{}', 't', 'pending')");
    }
    store_.reset();
    ASSERT_TRUE(open()) << "reopen";
    auto rows = load_offline_report_rows(store(), 12);
    ASSERT_TRUE(rows) << app_error_text(rows.error());
    ASSERT_EQ(rows->groups.size(), 1u);
    EXPECT_EQ(rows->groups[0].count, static_cast<std::int64_t>(c.totals.size()));
    EXPECT_TRUE(group_amount(rows->groups[0]) == c.amount);
    EXPECT_EQ(rows->menu_changes, static_cast<std::int64_t>(c.totals.size()));
    EXPECT_EQ(rows->open_menu_changes, static_cast<std::int64_t>(c.totals.size()));
    auto number = next_local_number(store(), 12, "abc-def", DocumentKind::invoice);
    ASSERT_TRUE(number);
    EXPECT_EQ(*number, format_local_number("invoice", "abc-def",
                                           static_cast<std::int64_t>(c.totals.size()) + 1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'trigger'"), 6);
  }
  // Later writes keep the filled tallies equal to the counts.
  std::mt19937 rng(1);
  ASSERT_TRUE(insert_document_with_outbox(store(), document(rng, 9)));
  exec("DELETE FROM local_documents WHERE client_uuid = 'old-1'");
  expect_tallies_equal_counts();
}

// A store whose document tallies were kept before an amount past the range was marked (its
// triggers let the engine keep a real number, whose last digits were lost when the amount came
// back) gets the marking triggers and its tallies filled again at its next open.
TEST_F(TalliesTest, TalliesKeptBeforeTheMarkAreFilledAgainAtTheNextOpen) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  (void)store();
  // The triggers as they were: a plain addition and subtraction of the absolute total.
  const auto old_trigger = [](const std::string& event, const std::string& row, char sign) {
    const std::string key = "business_id = " + row + ".business_id AND kind = " + row +
                            ".kind AND state = " + row + ".state";
    return "DROP TRIGGER document_tallies_" + event + "; CREATE TRIGGER document_tallies_" + event +
           " AFTER " + event + " ON local_documents BEGIN INSERT INTO document_tallies " +
           "(business_id, kind, state, documents, amount) SELECT " + row + ".business_id, " + row +
           ".kind, " + row + ".state, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM " +
           "document_tallies WHERE " + key +
           "); UPDATE document_tallies SET documents = " + "documents " + sign +
           " 1, amount = amount " + sign + " ABS(" + row + ".total) WHERE " + key + "; END;";
  };
  exec(old_trigger("insert", "NEW", '+') + old_trigger("delete", "OLD", '-'));
  const std::int64_t totals[] = {kMax, kMax, 3};
  int n = 0;
  for (const std::int64_t total : totals) {
    exec(
        "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
        "local_number, payload, total, state, local_date, created_at) VALUES ('old-" +
        std::to_string(n++) + "', 12, 'abc-def', 5, 'invoice', 'N', '{}', " +
        std::to_string(total) + ", 'pending', '2025-03-01', 't')");
  }
  exec("DELETE FROM local_documents WHERE client_uuid IN ('old-0', 'old-1')");
  // The old triggers left a whole number again, but not the true one.
  EXPECT_NE(count("SELECT amount FROM document_tallies WHERE business_id = 12"), 3);
  store_.reset();
  ASSERT_TRUE(open()) << "reopen";
  expect_tallies_equal_counts();
  expect_readers_equal_counts();
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'trigger' AND sql LIKE "
                  "'%ELSE -1 END%'"),
            3);
}
}  // namespace
}  // namespace zelkor::storage_test
