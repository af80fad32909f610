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

std::string document_state_case_sql() {
  using S = OutboxStatus;
  return "CASE WHEN MAX(status = " + sql_literal(S::conflict) + ") THEN " +
         sql_literal(DocumentState::conflict) +
         "\n              WHEN MAX(status = " + sql_literal(S::failed) + ") THEN " +
         sql_literal(DocumentState::failed) + "\n              WHEN MAX(status IN (" +
         sql_literals({S::pending, S::sending}) + ")) THEN " + sql_literal(DocumentState::pending) +
         "\n              WHEN MAX(status IN (" + sql_literals({S::synced, S::duplicate}) +
         ")) THEN " + sql_literal(DocumentState::synced) + "\n         END";
}

}  // namespace zelkor
