// Documents with their outbox rows: numbering, the two transactions, the daily amount, and the
// document state refresh, full and scoped, checked against the plain per-document statement on
// the same data; the scoped refresh and the problem list are checked not to walk the outbox.
#include "storage/document_store.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "storage/document_states.h"
#include "storage/storage_texts.h"
#include "store_fixture.h"

namespace zelkor::storage_test {
namespace {

// Fixture that adds raw builders over StoreTest, so each test can set up documents and outbox rows
// in exactly the state it needs without going through the register's own write path.
class DocumentStoreTest : public StoreTest {
 protected:
  // Builds a document whose kind is given as text through set_stored_kind, so kinds the register
  // never writes (such as "refund") can be stored too; the payload carries the same total, and the
  // defaults (business 12, date 2025-03-01) are the ones the amount and numbering queries below
  // filter on.
  LocalDocument doc(std::string uuid, std::string kind, std::int64_t total = 1000,
                    std::int64_t business = 12, std::string date = "2025-03-01") {
    LocalDocument d;
    d.client_uuid = std::move(uuid);
    d.business_id = business;
    d.device_id = "3f2a91c0-1111-4222-8333-444455556666";
    d.user_id = 5;
    set_stored_kind(d, kind);
    d.local_number = "N";
    d.payload = R"({"total":)" + std::to_string(total) + "}";
    d.total = total;
    d.local_date = std::move(date);
    d.created_at = "2025-03-01T10:00:00Z";
    return d;
  }
  // Inserts an outbox row straight through SQL: server_id and version are spliced in as SQL
  // literals, so "NULL" gives a NULL and "'9'" gives the text 9, while uuid, payload and status
  // are quoted here and must not hold an apostrophe; kind is always order.update.
  void add_outbox(const std::string& uuid, const std::string& payload, const std::string& status,
                  const std::string& server_id = "NULL", const std::string& version = "NULL",
                  std::int64_t business = 12) {
    exec(
        "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
        "client_created_at, status, server_id, server_version) VALUES ('" +
        uuid + "', " + std::to_string(business) + ", 'dev', 5, 'order.update', '" + payload +
        "', 'x', '" + status + "', " + server_id + ", " + version + ")");
  }
};

// Numbers count the earlier documents of one business and kind: five expenses give 000006 and two
// invoices 000003, while the business-13 expense is not counted; the prefix comes from the kind,
// and the device part is the text before the device id's first hyphen.
TEST_F(DocumentStoreTest, LocalNumbers) {
  const std::string device = "3f2a91c0-1111-4222-8333-444455556666";
  EXPECT_EQ(*next_local_number(store(), 12, device, "invoice"), "INV-3f2a91c0-000001");
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(insert_document_with_outbox(store(), doc("e" + std::to_string(i), "expense")));
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(insert_document_with_outbox(store(), doc("i" + std::to_string(i), "invoice")));
  }
  ASSERT_TRUE(insert_document_with_outbox(store(), doc("other", "expense", 1, 13)));
  EXPECT_EQ(*next_local_number(store(), 12, device, "expense"), "EXP-3f2a91c0-000006");
  EXPECT_EQ(*next_local_number(store(), 12, device, "invoice"), "INV-3f2a91c0-000003");
  EXPECT_EQ(*next_local_number(store(), 12, device, "order"), "ORD-3f2a91c0-000001");
  // A misspelt kind falls back to the order prefix.
  EXPECT_EQ(*next_local_number(store(), 12, device, "invoise"), "ORD-3f2a91c0-000001");
  // A device id without a hyphen is used whole, and the number is still 000003, so the two
  // invoices inserted under the other device id are counted here as well.
  EXPECT_EQ(*next_local_number(store(), 12, "nohyphen", "invoice"), "INV-nohyphen-000003");
  // An id that starts with a hyphen gives an empty device part, and a number wider than six digits
  // is written in full.
  EXPECT_EQ(format_local_number("invoice", "-lead", 1234567), "INV--1234567");
}

// Insert takes the payload and base version into the outbox row but stores the document itself as
// new: its state is pending and server id and base version are empty, whatever the caller set;
// loading under another business finds nothing.
TEST_F(DocumentStoreTest, InsertWritesPendingDocumentAndItsOperation) {
  LocalDocument d = doc("exp-1", "expense", -5000);
  d.state = DocumentState::synced;  // ignored: a new document is always pending without server id
  d.server_id = 77;
  d.base_version = "v3";
  ASSERT_TRUE(insert_document_with_outbox(store(), d));
  auto loaded = load_local_document(store(), 12, "exp-1");
  ASSERT_TRUE(loaded && loaded->has_value());
  EXPECT_EQ(document_state_text((*loaded)->state), "pending");
  EXPECT_FALSE((*loaded)->server_id.has_value());
  EXPECT_FALSE((*loaded)->base_version.has_value());
  EXPECT_EQ((*loaded)->payload, d.payload);
  EXPECT_EQ(text("SELECT kind FROM outbox WHERE client_uuid = 'exp-1'"), "expense.create");
  EXPECT_EQ(text("SELECT payload FROM outbox WHERE client_uuid = 'exp-1'"), d.payload);
  EXPECT_EQ(text("SELECT base_version FROM outbox WHERE client_uuid = 'exp-1'"), "v3");
  EXPECT_EQ(text("SELECT status FROM outbox WHERE client_uuid = 'exp-1'"), "pending");
  EXPECT_FALSE(load_local_document(store(), 13, "exp-1")->has_value());

  // Each kind maps to its "<kind>.create" operation, except refund, which is sent as
  // invoice.create.
  const std::pair<const char*, const char*> kinds[] = {
      {"order", "order.create"}, {"invoice", "invoice.create"}, {"refund", "invoice.create"}};
  for (const auto& [kind, op] : kinds) {
    ASSERT_TRUE(insert_document_with_outbox(store(), doc(std::string("k-") + kind, kind)));
    EXPECT_EQ(text(std::string("SELECT kind FROM outbox WHERE client_uuid = 'k-") + kind + "'"),
              op);
    // A kind text the register never writes is kept as stored and read back unchanged.
    EXPECT_EQ(
        text(std::string("SELECT kind FROM local_documents WHERE client_uuid = 'k-") + kind + "'"),
        kind);
    auto reread = load_local_document(store(), 12, std::string("k-") + kind);
    ASSERT_TRUE(reread && reread->has_value());
    EXPECT_EQ(stored_kind_text(**reread), kind);
  }
}

// An order edit replaces the order's total and payload, sets it pending, and adds the given
// operation as a fresh pending row with zero attempts, all in one transaction.
TEST_F(DocumentStoreTest, OrderEdit) {
  ASSERT_TRUE(insert_document_with_outbox(store(), doc("ord-1", "order", 1000)));
  ASSERT_TRUE(insert_document_with_outbox(store(), doc("inv-1", "invoice", 1000)));
  // The order starts synced so the test can see the edit move it back to pending.
  exec("UPDATE local_documents SET state = 'synced' WHERE client_uuid = 'ord-1'");

  const std::string edit_payload = R"({"local_uuid":"ord-1","total":2500})";
  OutboxEntry edit;
  edit.client_uuid = "edit-1";
  edit.business_id = 12;
  edit.device_id = "dev";
  edit.user_id = 5;
  edit.kind = "order.update";
  edit.payload = nlohmann::json::parse(edit_payload);
  edit.base_version = "4";
  edit.client_created_at = "2025-03-01T10:05:00Z";
  edit.status = OutboxStatus::synced;  // ignored
  edit.attempts = 9;                   // ignored

  // Not an order, or another business: nothing changes.
  for (const auto& [business, uuid] :
       {std::pair<std::int64_t, const char*>{12, "inv-1"}, {13, "ord-1"}, {12, "missing"}}) {
    auto r = update_order_with_outbox(store(), business, uuid, edit_payload, 2500, edit);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), AppError::validation(std::string(kLocalOrderNotFoundText)));
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE client_uuid = 'edit-1'"), 0);

  ASSERT_TRUE(update_order_with_outbox(store(), 12, "ord-1", edit_payload, 2500, edit));
  auto loaded = *load_local_document(store(), 12, "ord-1");
  EXPECT_EQ(loaded->total, 2500);
  EXPECT_EQ(document_state_text(loaded->state), "pending");
  EXPECT_EQ(loaded->payload, edit_payload);
  // pending/0/4 shows status and attempts come from the insert, not from the entry, while
  // base_version 4 is taken from it.
  EXPECT_EQ(text("SELECT status || '/' || attempts || '/' || base_version FROM outbox "
                 "WHERE client_uuid = 'edit-1'"),
            "pending/0/4");

  // A failing operation insert (uuid taken) leaves the order as it was.
  exec("UPDATE local_documents SET state = 'synced' WHERE client_uuid = 'ord-1'");
  auto r = update_order_with_outbox(store(), 12, "ord-1", "{}", 1, edit);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::storage);
  loaded = *load_local_document(store(), 12, "ord-1");
  EXPECT_EQ(loaded->total, 2500);
  EXPECT_EQ(document_state_text(loaded->state), "synced");
}

// Sums business 12's documents dated 2025-03-01 by size: 3000 + 5000 (the expense's -5000) + 700 =
// 8700; the refund, the business-13 invoice and the next day's invoice are left out, and a
// conflict state does not exclude c.
TEST_F(DocumentStoreTest, DailyOfflineAmount) {
  ASSERT_TRUE(insert_document_with_outbox(store(), doc("a", "invoice", 3000)));
  ASSERT_TRUE(insert_document_with_outbox(store(), doc("b", "expense", -5000)));
  ASSERT_TRUE(insert_document_with_outbox(store(), doc("c", "order", 700)));
  ASSERT_TRUE(insert_document_with_outbox(store(), doc("d", "refund", 99)));  // not counted
  ASSERT_TRUE(insert_document_with_outbox(store(), doc("e", "invoice", 1, 13)));
  ASSERT_TRUE(insert_document_with_outbox(store(), doc("f", "invoice", 1, 12, "2025-03-02")));
  exec("UPDATE local_documents SET state = 'conflict' WHERE client_uuid = 'c'");
  EXPECT_EQ(*daily_offline_amount(store(), 12, "2025-03-01"), 8700);
  EXPECT_EQ(*daily_offline_amount(store(), 12, "2025-02-28"), 0);
}

// ord's creating row is synced at version 3; u1 (no version) and u2 (empty version) leave the
// answer at 3.
TEST_F(DocumentStoreTest, UnsentCountAndLatestServerVersion) {
  ASSERT_TRUE(insert_document_with_outbox(store(), doc("ord", "order")));
  exec("UPDATE outbox SET status = 'synced', server_version = '3' WHERE client_uuid = 'ord'");
  add_outbox("u1", R"({"local_uuid":"ord"})", "synced", "NULL", "NULL");
  add_outbox("u2", R"({"local_uuid":"ord"})", "duplicate", "NULL", "''");
  EXPECT_EQ(latest_server_version(store(), 12, "ord")->value_or("-"), "3");
  add_outbox("u3", R"({"local_uuid":"ord"})", "failed", "NULL", "'9'");
  add_outbox("u4", R"({"local_uuid":"ord"})", "synced", "NULL", "'5'");
  add_outbox("u5", R"({"local_uuid":"ord"})", "conflict");
  add_outbox("u6", R"({"local_uuid":"ord"})", "sending");
  add_outbox("u7", R"({"local_uuid":"ord"})", "pending", "NULL", "NULL", 13);
  // u4's synced version 5 wins while the failed row's 9 does not count.
  EXPECT_EQ(latest_server_version(store(), 12, "ord")->value_or("-"), "5");
  // For business 12 the unsent rows are u3 failed, u5 conflict and u6 sending, so 3; synced and
  // duplicate rows are sent; business 13 has only u7.
  EXPECT_EQ(*count_unsent_for_document(store(), 12, "ord"), 3);
  EXPECT_EQ(*count_unsent_for_document(store(), 13, "ord"), 1);
  EXPECT_FALSE(latest_server_version(store(), 12, "nothing")->has_value());
}

// The per-document statement the set-based refresh must agree with, on a copy of the documents.
constexpr const char* kReferenceRefresh = R"sql(
UPDATE reference_docs SET
  state = COALESCE((SELECT CASE
      WHEN MAX(CASE WHEN o.status = 'conflict' THEN o.rowid END)
           > COALESCE(MAX(CASE WHEN o.status IN ('synced','duplicate') THEN o.rowid END), -1)
        THEN 'conflict'
      WHEN SUM(o.status = 'failed') > 0 THEN 'failed'
      WHEN SUM(o.status IN ('pending','sending')) > 0 THEN 'pending'
      WHEN SUM(o.status IN ('synced','duplicate')) > 0 THEN 'synced' END
    FROM outbox o
    WHERE o.client_uuid = reference_docs.client_uuid
       OR json_extract(o.payload, '$.local_uuid') = reference_docs.client_uuid), state),
  server_id = COALESCE((SELECT o.server_id FROM outbox o
                         WHERE o.client_uuid = reference_docs.client_uuid), server_id)
WHERE EXISTS (SELECT 1 FROM outbox o
               WHERE o.client_uuid = reference_docs.client_uuid
                  OR json_extract(o.payload, '$.local_uuid') = reference_docs.client_uuid)
)sql";

// One document of the refresh table: its starting values, its operations ("$" stands for the
// document's uuid; an operation uuid "$" is the creating row) and the values the rule gives.
struct RefreshOp {
  std::string uuid, payload, status, server_id;
  std::int64_t business = 12;
};
// expected is written the way state_of reads it, with "-" for a NULL server id.
struct RefreshCase {
  const char* name;
  std::string initial_state, initial_server_id;
  std::vector<RefreshOp> ops;
  std::string expected;  // state/server_id
};

// Each case is its own document. The rule: a conflict with a higher rowid than the last synced or
// duplicate row wins, then any failed, then pending or sending, then synced or duplicate; unknown
// statuses or no linked rows keep the state; the server id comes from the creating row alone and
// stays when that row has none.
std::vector<RefreshCase> refresh_cases() {
  return {
      {"no operations", "failed", "4", {}, "failed/4"},
      {"created synced, edit failed",
       "pending",
       "NULL",
       {{"$", "{}", "synced", "100"}, {"e1", R"({"local_uuid":"$"})", "failed", "NULL"}},
       "failed/100"},
      {"edit retried and synced",
       "failed",
       "NULL",
       {{"$", "{}", "synced", "100"}, {"e1", R"({"local_uuid":"$"})", "synced", "900"}},
       "synced/100"},
      {"conflict beats failed and pending",
       "synced",
       "NULL",
       {{"$", "{}", "failed", "NULL"},
        {"e1", R"({"local_uuid":"$"})", "conflict", "NULL"},
        {"e2", R"({"local_uuid":"$"})", "pending", "NULL"}},
       "conflict/-"},
      {"a conflict the next accepted edit resolved",
       "conflict",
       "NULL",
       {{"$", "{}", "synced", "100"},
        {"e1", R"({"local_uuid":"$"})", "conflict", "NULL"},
        {"e2", R"({"local_uuid":"$"})", "duplicate", "NULL"}},
       "synced/100"},
      {"a conflict after the last accepted edit stands",
       "synced",
       "NULL",
       {{"$", "{}", "synced", "100"},
        {"e1", R"({"local_uuid":"$"})", "conflict", "NULL"},
        {"e2", R"({"local_uuid":"$"})", "pending", "NULL"}},
       "conflict/100"},
      {"sending counts as pending",
       "synced",
       "7",
       {{"$", "{}", "duplicate", "NULL"}, {"e1", R"({"local_uuid":"$"})", "sending", "NULL"}},
       "pending/7"},
      {"duplicate counts as synced, no server id keeps the old",
       "pending",
       "7",
       {{"$", "{}", "duplicate", "NULL"}},
       "synced/7"},
      {"unknown status keeps the state",
       "conflict",
       "NULL",
       {{"$", "{}", "weird", "55"}},
       "conflict/55"},
      {"edit without the creating row",
       "pending",
       "NULL",
       {{"e1", R"({"local_uuid":"$"})", "synced", "900"}},
       "synced/-"},
      {"another business still links",
       "pending",
       "NULL",
       {{"e1", R"({"local_uuid":"$"})", "failed", "NULL", 13}},
       "failed/-"},
      {"local_uuid of another document does not link",
       "pending",
       "NULL",
       {{"e1", R"({"local_uuid":"other"})", "failed", "NULL"}},
       "pending/-"},
  };
}

// Compares the store's set-based refreshes with kReferenceRefresh by running both on the same
// data.
class DocumentStateRefreshTest : public DocumentStoreTest {
 protected:
  // Inserts a document row directly, with kind order and server_id as an SQL literal, so states
  // and ids can be set that insert_document_with_outbox would not write.
  void add_document(const std::string& uuid, const std::string& state,
                    const std::string& server_id) {
    exec(
        "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
        "local_number, payload, total, server_id, state, local_date, created_at) VALUES ('" +
        uuid + "', 12, 'dev', 5, 'order', 'N', '{}', 0, " + server_id + ", '" + state +
        "', 'd', 'c')");
  }
  // Runs both statements and compares every document's state and server id.
  void expect_same_as_reference() {
    // The copy is taken before either refresh runs, so both start from the same values.
    exec("DROP TABLE IF EXISTS reference_docs");
    exec(
        "CREATE TABLE reference_docs AS SELECT client_uuid, state, server_id FROM "
        "local_documents");
    // The reference updates only the copy; the store's own refresh then updates local_documents.
    exec(kReferenceRefresh);
    ASSERT_TRUE(refresh_document_states(store()));
    // IS NOT compares NULLs as equal, so a NULL server id on both sides counts as agreement.
    EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents d JOIN reference_docs r USING "
                    "(client_uuid) WHERE d.state IS NOT r.state OR d.server_id IS NOT "
                    "r.server_id"),
              0);
    // Equal row counts show the refresh neither added nor removed documents.
    EXPECT_EQ(count("SELECT COUNT(*) FROM reference_docs"),
              count("SELECT COUNT(*) FROM local_documents"));
  }
  // The scoped refresh of `uuids` against the reference restricted to the documents they touch
  // (each uuid itself and the "$.local_uuid" its row names); every other document keeps its
  // values.
  void expect_scoped_same_as_reference(const std::vector<std::string>& uuids) {
    exec("DROP TABLE IF EXISTS reference_docs");
    exec(
        "CREATE TABLE reference_docs AS SELECT client_uuid, state, server_id FROM "
        "local_documents");
    exec("DROP TABLE IF EXISTS named");
    exec("CREATE TABLE named (uuid TEXT)");
    for (const std::string& uuid : uuids) exec("INSERT INTO named VALUES ('" + uuid + "')");
    // Appends a condition to the reference's WHERE so it reaches only named documents and the
    // documents named by the local_uuid of named outbox rows; CAST to TEXT lets a numeric
    // local_uuid match a text uuid such as "7".
    exec(std::string(kReferenceRefresh) +
         " AND (client_uuid IN (SELECT uuid FROM named) OR client_uuid IN (SELECT "
         "CAST(json_extract(payload, '$.local_uuid') AS TEXT) FROM outbox WHERE client_uuid IN "
         "(SELECT uuid FROM named)))");
    ASSERT_TRUE(refresh_document_states_for(store(), uuids));
    // All documents are compared, so this also shows the scoped refresh left every unnamed
    // document as copied.
    EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents d JOIN reference_docs r USING "
                    "(client_uuid) WHERE d.state IS NOT r.state OR d.server_id IS NOT "
                    "r.server_id"),
              0);
  }
  // Returns the query plan as lines of its detail column (index 3); each line ends in a newline,
  // so "SCAN outbox\n" matches only a plain scan, not a scan through an index.
  std::string explain(std::string_view sql) {
    auto plan = store().with_connection([&](Connection& c) -> DbResult<std::string> {
      auto stmt = Statement::prepare(c, "EXPLAIN QUERY PLAN " + std::string(sql));
      if (!stmt) return fail(stmt.error());
      std::string all;
      for (auto row = stmt->step(); row && *row; row = stmt->step()) {
        if (auto detail = stmt->text(3)) all += *detail + "\n";
      }
      return all;
    });
    EXPECT_TRUE(plan);
    return plan ? *plan : std::string();
  }
  // Documents are doc-0, doc-1 and on, in case order; operations are inserted in their listed
  // order, so their rowids give the order the conflict rule compares.
  void load_cases(const std::vector<RefreshCase>& cases) {
    int n = 0;
    for (const RefreshCase& c : cases) {
      const std::string uuid = "doc-" + std::to_string(n++);
      add_document(uuid, c.initial_state, c.initial_server_id);
      for (const RefreshOp& op : c.ops) {
        auto fill = [&](std::string s) {
          // Replaces every "$" in the payload with the document's uuid, so links point at this
          // case's document.
          for (std::size_t p; (p = s.find('$')) != std::string::npos;) s.replace(p, 1, uuid);
          return s;
        };
        add_outbox(op.uuid == "$" ? uuid : uuid + "-" + op.uuid, fill(op.payload), op.status,
                   op.server_id, "NULL", op.business);
      }
    }
  }
  // Reads "state/server_id" with "-" for a NULL id, the form RefreshCase.expected uses.
  std::string state_of(const std::string& uuid) {
    return text(
        "SELECT state || '/' || IFNULL(server_id, '-') FROM local_documents WHERE "
        "client_uuid = '" +
        uuid + "'");
  }
};

// The full refresh must match both the reference and each written expectation.
TEST_F(DocumentStateRefreshTest, TableOfCases) {
  const std::vector<RefreshCase> cases = refresh_cases();
  load_cases(cases);
  expect_same_as_reference();
  int n = 0;
  for (const RefreshCase& c : cases) {
    EXPECT_EQ(state_of("doc-" + std::to_string(n++)), c.expected) << c.name;
  }
}

// The scoped refresh gives every case its value whether it is named by the document or by one of
// the document's edits; a full pass afterwards finds nothing left to change.
TEST_F(DocumentStateRefreshTest, ScopedTableOfCases) {
  // Odd-numbered cases with an edit are named through their last edit's uuid, the rest by their
  // own uuid; for example case 1 is named "doc-1-e1" and must still reach doc-1.
  const std::vector<RefreshCase> cases = refresh_cases();
  load_cases(cases);
  std::vector<std::string> named;
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const std::string uuid = "doc-" + std::to_string(n);
    std::string edit;
    for (const RefreshOp& op : cases[n].ops) {
      if (op.uuid != "$") edit = uuid + "-" + op.uuid;
    }
    named.push_back(n % 2 == 1 && !edit.empty() ? edit : uuid);
  }
  ASSERT_TRUE(refresh_document_states_for(store(), named));
  for (std::size_t n = 0; n < cases.size(); ++n) {
    EXPECT_EQ(state_of("doc-" + std::to_string(n)), cases[n].expected) << cases[n].name;
  }
  // Run after the scoped pass, the reference and full refresh start from its results, so agreement
  // shows nothing was left to change.
  expect_same_as_reference();
  for (std::size_t n = 0; n < cases.size(); ++n) {
    EXPECT_EQ(state_of("doc-" + std::to_string(n)), cases[n].expected) << cases[n].name;
  }
  // Nothing named: nothing happens.
  ASSERT_TRUE(refresh_document_states_for(store(), {}));
}

// A numeric local_uuid 5 links to document "5" just as the text "6" links to "6".
TEST_F(DocumentStateRefreshTest, NumericLocalUuidLinksLikeTheComparisonDoes) {
  add_document("5", "pending", "NULL");
  add_document("6", "pending", "NULL");
  add_outbox("x1", R"({"local_uuid":5})", "failed");
  add_outbox("x2", R"({"local_uuid":"6"})", "synced");
  // The conflict on 6.0 does not reach "6", which therefore ends synced.
  add_outbox("x3", R"({"local_uuid":6.0})", "conflict");  // 6.0 reads as the text "6.0"
  expect_same_as_reference();
  EXPECT_EQ(state_of("5"), "failed/-");
  EXPECT_EQ(state_of("6"), "synced/-");
}

// A fixed seed keeps the 300 random histories the same on every run; about one edit in five
// targets another random document, and "odd" is a status no rule names.
TEST_F(DocumentStateRefreshTest, RandomHistoriesAgree) {
  std::mt19937 rng(20250301);
  const char* statuses[] = {"pending", "sending",  "synced", "duplicate",
                            "failed",  "conflict", "odd"};
  const char* states[] = {"pending", "synced", "failed", "conflict"};
  exec("BEGIN");  // one commit for the whole history
  for (int d = 0; d < 300; ++d) {
    const std::string uuid = "r" + std::to_string(d);
    add_document(uuid, states[rng() % 4], rng() % 3 == 0 ? std::to_string(rng() % 50) : "NULL");
    const int ops = static_cast<int>(rng() % 4);
    for (int o = 0; o < ops; ++o) {
      const bool creating = o == 0 && rng() % 2 == 0;
      const std::string target = rng() % 5 == 0 ? "r" + std::to_string(rng() % 300) : uuid;
      add_outbox(creating ? uuid : uuid + "-op" + std::to_string(o),
                 creating ? "{}" : R"({"local_uuid":")" + target + "\"}", statuses[rng() % 7],
                 rng() % 2 ? std::to_string(rng() % 1000) : "NULL");
    }
  }
  exec("COMMIT");
  expect_same_as_reference();
  // A second run changes nothing.
  expect_same_as_reference();
}

// Random histories refreshed a few named rows or documents at a time agree with the reference on
// the documents those touch, numeric and cross-business links included, and leave the rest alone.
TEST_F(DocumentStateRefreshTest, ScopedRefreshOfRandomNamesAgrees) {
  // Document "7" is reached by about one link in nine through a numeric local_uuid, and about one
  // operation in four belongs to business 13, so both link kinds are covered.
  std::mt19937 rng(20250302);
  const char* statuses[] = {"pending", "sending",  "synced", "duplicate",
                            "failed",  "conflict", "odd"};
  const char* states[] = {"pending", "synced", "failed", "conflict"};
  std::vector<std::string> names;
  exec("BEGIN");
  add_document("7", "pending", "NULL");  // a document a numeric "$.local_uuid" reaches
  names.push_back("7");
  for (int d = 0; d < 200; ++d) {
    const std::string uuid = "s" + std::to_string(d);
    add_document(uuid, states[rng() % 4], rng() % 3 == 0 ? std::to_string(rng() % 50) : "NULL");
    names.push_back(uuid);
    const int ops = static_cast<int>(rng() % 4);
    for (int o = 0; o < ops; ++o) {
      const bool creating = o == 0 && rng() % 2 == 0;
      const std::string target = rng() % 5 == 0 ? "s" + std::to_string(rng() % 200) : uuid;
      const std::string link =
          rng() % 9 == 0 ? R"({"local_uuid":7})" : R"({"local_uuid":")" + target + "\"}";
      const std::string op = creating ? uuid : uuid + "-op" + std::to_string(o);
      add_outbox(op, creating ? "{}" : link, statuses[rng() % 7],
                 rng() % 2 ? std::to_string(rng() % 1000) : "NULL", "NULL", rng() % 4 ? 12 : 13);
      // Operation uuids join the names as well, so scoped refreshes are started from rows as well
      // as from documents.
      names.push_back(op);
    }
  }
  exec("COMMIT");
  // Each round names up to eleven random uuids, repeats possible, plus one that matches nothing,
  // and checks that the unknown uuid does no harm.
  for (int round = 0; round < 30; ++round) {
    std::vector<std::string> named;
    const int size = static_cast<int>(rng() % 12);
    for (int i = 0; i < size; ++i) named.push_back(names[rng() % names.size()]);
    named.push_back("no-such-uuid");
    expect_scoped_same_as_reference(named);
  }
}

// The problem refresh reaches the documents of every business's conflicting and failed
// operations, and only those.
TEST_F(DocumentStateRefreshTest, ProblemDocumentsOfEveryBusiness) {
  // d is failed while its only row (business 14) is pending; if the problem refresh reached d it
  // would become pending.
  add_document("a", "pending", "NULL");
  add_document("b", "pending", "NULL");
  add_document("c", "pending", "NULL");
  add_document("d", "failed", "NULL");
  add_outbox("a", "{}", "synced", "10");
  // A conflicting edit after the synced creation row makes a conflict/10, the server id still
  // taken from the creating row.
  add_outbox("a-e", R"({"local_uuid":"a"})", "conflict");
  add_outbox("b-e", R"({"local_uuid":"b"})", "failed", "NULL", "NULL", 13);
  add_outbox("c", "{}", "synced", "30");  // no problem: left for a scoped or full refresh
  add_outbox("d", "{}", "pending", "NULL", "NULL", 14);
  // Businesses 12 and 13 are both reached, though the refresh is given no business.
  ASSERT_TRUE(refresh_problem_document_states(store()));
  EXPECT_EQ(state_of("a"), "conflict/10");
  EXPECT_EQ(state_of("b"), "failed/-");
  EXPECT_EQ(state_of("c"), "pending/-");
  EXPECT_EQ(state_of("d"), "failed/-");
}

// The per-document UPDATE and the problem list find their rows through indexes: the outbox is
// never walked, however long its history.
TEST_F(DocumentStateRefreshTest, ScopedStatementsDoNotWalkTheOutbox) {
  // Neither statement may scan outbox without an index or scan local_documents in any form.
  for (std::string_view sql : {scoped_document_refresh_sql(), problem_operations_sql()}) {
    const std::string plan = explain(sql);
    EXPECT_EQ(plan.find("SCAN outbox\n"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN local_documents"), std::string::npos) << plan;
  }
  // The plans must name the indexes the statements rely on: outbox_local_uuid for the scoped
  // refresh, outbox_status for the problem list.
  EXPECT_NE(explain(scoped_document_refresh_sql()).find("outbox_local_uuid"), std::string::npos);
  EXPECT_NE(explain(problem_operations_sql()).find("outbox_status"), std::string::npos);
}

}  // namespace
}  // namespace zelkor::storage_test
