/*
 * Turns the outbox statuses, document states and document kinds into quoted SQL text literals, and
 * builds SQL fragments from them. One fragment folds a document's outbox rows into one document
 * state; another tests whether a given outbox row has since been followed by an accepted operation
 * of the same document or menu item.
 */
#include "storage/vocabulary_sql.h"

namespace zelkor {
namespace {

std::string quoted(std::string_view text) {
  std::string out = "'";
  out += text;
  out += '\'';
  return out;
}

template <class Value>
std::string joined_literals(std::initializer_list<Value> values) {
  // Literals are joined with bare commas for use inside IN (...).
  std::string out;
  for (const Value value : values) {
    if (!out.empty()) out += ',';
    out += sql_literal(value);
  }
  return out;
}

}  // namespace

std::string sql_literal(OutboxStatus status) { return quoted(outbox_status_text(status)); }

std::string sql_literal(DocumentState state) { return quoted(document_state_text(state)); }

std::string sql_literal(DocumentKind kind) { return quoted(document_kind_text(kind)); }

std::string sql_literals(std::initializer_list<OutboxStatus> statuses) {
  return joined_literals(statuses);
}

std::string sql_literals(std::initializer_list<DocumentKind> kinds) {
  return joined_literals(kinds);
}

// The fragment is meant for a query grouped per document over outbox rows, and its cases are tried
// in order: conflict, failed, pending, synced. A group matching none yields NULL.
std::string document_state_case_sql() {
  using S = OutboxStatus;
  const std::string accepted = sql_literals({S::synced, S::duplicate});
  // A conflict counts until a later operation of the document is accepted: the document went
  // back to the server's version and went on from there.
  return "CASE WHEN MAX(CASE WHEN status = " + sql_literal(S::conflict) +
         " THEN seq END) > COALESCE(MAX(CASE WHEN status IN (" + accepted +
         ") THEN seq END), -1) THEN " + sql_literal(DocumentState::conflict) +
         "\n              WHEN MAX(status = " + sql_literal(S::failed) + ") THEN " +
         sql_literal(DocumentState::failed) + "\n              WHEN MAX(status IN (" +
         sql_literals({S::pending, S::sending}) + ")) THEN " + sql_literal(DocumentState::pending) +
         "\n              WHEN MAX(status IN (" + accepted + ")) THEN " +
         sql_literal(DocumentState::synced) + "\n         END";
}

std::string conflict_resolved_sql(std::string_view row) {
  const std::string r(row);
  const std::string accepted = sql_literals({OutboxStatus::synced, OutboxStatus::duplicate});
  const std::string later =
      " AND later.rowid > " + r + ".rowid AND later.status IN (" + accepted + "))";
  // A document is named by the payload's local_uuid, or by the row's client_uuid when the payload
  // has none.
  const std::string document =
      "COALESCE(json_extract(" + r + ".payload, '$.local_uuid'), " + r + ".client_uuid)";
  // Menu price and toggle operations are matched by business and item_id instead of by document. A
  // later operation must have a larger rowid and an accepted status.
  return "((" + r +
         ".kind NOT IN ('menu.price','menu.toggle') AND (EXISTS (SELECT 1 FROM outbox AS later "
         "WHERE later.client_uuid = " +
         document + later +
         " OR EXISTS (SELECT 1 FROM outbox AS later WHERE json_extract(later.payload, "
         "'$.local_uuid') = " +
         document + later + ")) OR (" + r +
         ".kind IN ('menu.price','menu.toggle') AND EXISTS (SELECT 1 FROM outbox AS later WHERE "
         "later.business_id = " +
         r +
         ".business_id AND later.kind IN ('menu.price','menu.toggle') AND "
         "json_extract(later.payload, '$.item_id') = json_extract(" +
         r + ".payload, '$.item_id')" + later + "))";
}

}  // namespace zelkor
