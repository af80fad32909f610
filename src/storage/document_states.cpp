#include "storage/document_states.h"

#include <set>
#include <string>
#include <vector>

#include "storage/vocabulary_sql.h"

namespace zelkor {
namespace {

// Every operation of one document: its creating row, and later rows naming it in "local_uuid".
// The states are derived in one pass over the outbox; documents whose values would not change
// are not rewritten.
constexpr std::string_view kRefreshAllBeforeState = R"sql(
WITH links(doc, status, creating_server_id, seq) AS (
  SELECT client_uuid, status, server_id, rowid FROM outbox
  UNION ALL
  SELECT CAST(json_extract(payload, '$.local_uuid') AS TEXT), status, NULL, rowid FROM outbox
   WHERE json_extract(payload, '$.local_uuid') IS NOT NULL
),
derived(doc, new_state, new_server_id) AS (
  SELECT doc,
         )sql";
constexpr std::string_view kRefreshAllAfterState = R"sql(,
         MAX(creating_server_id)
    FROM links GROUP BY doc
)
UPDATE local_documents
   SET state = COALESCE(derived.new_state, local_documents.state),
       server_id = COALESCE(derived.new_server_id, local_documents.server_id)
  FROM derived
 WHERE local_documents.client_uuid = derived.doc
   AND (local_documents.state IS NOT COALESCE(derived.new_state, local_documents.state)
        OR local_documents.server_id IS NOT
           COALESCE(derived.new_server_id, local_documents.server_id))
)sql";

// The state rule for the one document ?1, as the set-based statement applies it: its creating
// row (the key) and the rows naming it in "$.local_uuid". A text member is found through the
// local_uuid index by equality; any other JSON scalar (a number, true, false) sorts below every
// text in that index and is compared by its text form, as the set-based statement does. A
// document whose values would not change is not rewritten.
constexpr std::string_view kRefreshOneBeforeState = R"sql(
WITH links(status, creating_server_id, seq) AS (
  SELECT status, server_id, rowid FROM outbox WHERE client_uuid = ?1
  UNION ALL
  SELECT status, NULL, rowid FROM outbox WHERE json_extract(payload, '$.local_uuid') = ?1
  UNION ALL
  SELECT status, NULL, rowid FROM outbox
   WHERE json_extract(payload, '$.local_uuid') < ''
     AND CAST(json_extract(payload, '$.local_uuid') AS TEXT) = ?1
),
derived(new_state, new_server_id) AS (
  SELECT )sql";
constexpr std::string_view kRefreshOneAfterState = R"sql(,
         MAX(creating_server_id)
    FROM links
)
UPDATE local_documents
   SET state = COALESCE(derived.new_state, local_documents.state),
       server_id = COALESCE(derived.new_server_id, local_documents.server_id)
  FROM derived
 WHERE local_documents.client_uuid = ?1
   AND (local_documents.state IS NOT COALESCE(derived.new_state, local_documents.state)
        OR local_documents.server_id IS NOT
           COALESCE(derived.new_server_id, local_documents.server_id))
)sql";

// The document an outbox row points at by "$.local_uuid", as text.
constexpr std::string_view kLinkedDocument =
    "SELECT CAST(json_extract(payload, '$.local_uuid') AS TEXT) FROM outbox "
    "WHERE client_uuid = ?1 AND json_extract(payload, '$.local_uuid') IS NOT NULL";

// The operations in "conflict" or "failed" of every business, through the status index: the
// businesses are walked one index seek each, so accepted history is never read.
constexpr std::string_view kProblemOperations = R"sql(
WITH RECURSIVE businesses(id) AS (
  SELECT MIN(business_id) FROM outbox
  UNION ALL
  SELECT (SELECT MIN(business_id) FROM outbox WHERE business_id > businesses.id)
    FROM businesses WHERE businesses.id IS NOT NULL
)
SELECT outbox.client_uuid FROM businesses
  JOIN outbox ON outbox.business_id = businesses.id AND outbox.status IN )sql";

// The three statements with the derived state and the problem statuses filled in.
const std::string& refresh_all_sql() {
  static const std::string sql = std::string(kRefreshAllBeforeState) + document_state_case_sql() +
                                 std::string(kRefreshAllAfterState);
  return sql;
}

const std::string& refresh_one_sql() {
  static const std::string sql = std::string(kRefreshOneBeforeState) + document_state_case_sql() +
                                 std::string(kRefreshOneAfterState);
  return sql;
}

const std::string& problem_operations_text() {
  static const std::string sql = std::string(kProblemOperations) + "(" +
                                 sql_literals({OutboxStatus::conflict, OutboxStatus::failed}) +
                                 ")\n";
  return sql;
}

// The uuids a query's first column lists, added to `out`.
DbResult<void> collect_texts(Statement& stmt, std::set<std::string>& out) {
  for (;;) {
    auto row = ZELKOR_TRY(stmt.step());
    if (!row) return {};
    auto value = ZELKOR_TRY(stmt.text(0));
    out.insert(std::move(value));
  }
}

// The documents touched by the outbox rows (or documents) named by `uuids`: each uuid itself
// (a creating row carries its document's uuid) and the document each row names in
// "$.local_uuid".
DbResult<std::set<std::string>> linked_documents(Connection& c,
                                                 std::span<const std::string> uuids) {
  std::set<std::string> documents(uuids.begin(), uuids.end());
  auto stmt = ZELKOR_TRY(Statement::prepare(c, kLinkedDocument));
  for (const std::string& uuid : uuids) {
    stmt.reset();
    stmt.bind(1, uuid);
    ZELKOR_TRY_VOID(collect_texts(stmt, documents));
  }
  return documents;
}

}  // namespace

Result<void> refresh_document_states(Storage& storage) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = ZELKOR_TRY(Transaction::begin(c));
    auto stmt = ZELKOR_TRY(Statement::prepare(c, refresh_all_sql()));
    ZELKOR_TRY_VOID(stmt.run());
    return tx.commit();
  }));
}

std::string_view scoped_document_refresh_sql() { return refresh_one_sql(); }
std::string_view problem_operations_sql() { return problem_operations_text(); }

DbResult<void> refresh_document_states_on(Connection& conn, std::span<const std::string> uuids) {
  if (uuids.empty()) return {};
  auto documents = ZELKOR_TRY(linked_documents(conn, uuids));
  auto stmt = ZELKOR_TRY(Statement::prepare(conn, refresh_one_sql()));
  for (const std::string& document : documents) {
    stmt.reset();
    stmt.bind(1, document);
    ZELKOR_TRY_VOID(stmt.run());
  }
  return {};
}

Result<void> refresh_document_states_for(Storage& storage, std::span<const std::string> uuids) {
  if (uuids.empty()) return {};
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = ZELKOR_TRY(Transaction::begin(c));
    ZELKOR_TRY_VOID(refresh_document_states_on(c, uuids));
    return tx.commit();
  }));
}

Result<void> refresh_problem_document_states(Storage& storage) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = ZELKOR_TRY(Transaction::begin(c));
    auto stmt = ZELKOR_TRY(Statement::prepare(c, problem_operations_text()));
    std::set<std::string> operations;
    ZELKOR_TRY_VOID(collect_texts(stmt, operations));
    const std::vector<std::string> uuids(operations.begin(), operations.end());
    ZELKOR_TRY_VOID(refresh_document_states_on(c, uuids));
    return tx.commit();
  }));
}

}  // namespace zelkor
