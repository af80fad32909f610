#include "storage/tallies.h"

#include <string>

#include "storage/statement.h"

namespace zelkor {
namespace {

// The absolute value of a total, the most negative one counting as the largest positive one.
std::string magnitude(std::string_view column) {
  const std::string c(column);
  return "(CASE WHEN " + c + " >= 0 THEN " + c + " WHEN " + c +
         " = -9223372036854775808 THEN 9223372036854775807 ELSE -" + c + " END)";
}

// One row's part in its tally: made when missing (without a conflict, so no conflict policy of
// the statement that fired the trigger can replace a tally), then moved by `sign` (+ or -).
std::string document_tally_step(std::string_view row, char sign) {
  const std::string r(row);
  const std::string key =
      "business_id = " + r + ".business_id AND kind = " + r + ".kind AND state = " + r + ".state";
  return "INSERT INTO document_tallies (business_id, kind, state, documents, amount) SELECT " + r +
         ".business_id, " + r + ".kind, " + r + ".state, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM " +
         "document_tallies WHERE " + key + ");\n" +
         "UPDATE document_tallies SET documents = documents " + sign + " 1, amount = amount " +
         sign + " " + magnitude(r + ".total") + " WHERE " + key + ";\n";
}

std::string outbox_tally_step(std::string_view row, char sign) {
  const std::string r(row);
  const std::string key =
      "business_id = " + r + ".business_id AND kind = " + r + ".kind AND status = " + r + ".status";
  return "INSERT INTO outbox_tallies (business_id, kind, status, operations) SELECT " + r +
         ".business_id, " + r + ".kind, " + r + ".status, 0 WHERE NOT EXISTS (SELECT 1 FROM " +
         "outbox_tallies WHERE " + key + ");\n" +
         "UPDATE outbox_tallies SET operations = " + "operations " + sign + " 1 WHERE " + key +
         ";\n";
}

// A sum of magnitudes that cannot fail: the high and low 32 bits are summed apart (neither sum
// can pass the range), and their combination turns into a real number when it does, as the
// triggers' additions do.
std::string magnitude_sum(std::string_view column) {
  const std::string m = magnitude(column);
  return "(SUM(" + m + " >> 32) * 4294967296 + SUM(" + m + " & 4294967295))";
}

std::string tallies_batch() {
  std::string sql =
      "BEGIN;\n"
      "CREATE TABLE document_tallies (\n"
      "  business_id INTEGER NOT NULL,\n"
      "  kind TEXT NOT NULL,\n"
      "  state TEXT NOT NULL,\n"
      "  documents INTEGER NOT NULL,\n"
      "  amount INTEGER NOT NULL,\n"
      "  PRIMARY KEY (business_id, kind, state)\n"
      ") WITHOUT ROWID;\n"
      "CREATE TABLE outbox_tallies (\n"
      "  business_id INTEGER NOT NULL,\n"
      "  kind TEXT NOT NULL,\n"
      "  status TEXT NOT NULL,\n"
      "  operations INTEGER NOT NULL,\n"
      "  PRIMARY KEY (business_id, kind, status)\n"
      ") WITHOUT ROWID;\n";
  sql +=
      "INSERT INTO document_tallies (business_id, kind, state, documents, amount)\n"
      "  SELECT business_id, kind, state, COUNT(*), " +
      magnitude_sum("total") +
      "\n  FROM local_documents GROUP BY business_id, kind, state;\n"
      "INSERT INTO outbox_tallies (business_id, kind, status, operations)\n"
      "  SELECT business_id, kind, status, COUNT(*) FROM outbox\n"
      "  GROUP BY business_id, kind, status;\n";
  sql += "CREATE TRIGGER document_tallies_insert AFTER INSERT ON local_documents BEGIN\n" +
         document_tally_step("NEW", '+') + "END;\n";
  sql += "CREATE TRIGGER document_tallies_delete AFTER DELETE ON local_documents BEGIN\n" +
         document_tally_step("OLD", '-') + "END;\n";
  sql +=
      "CREATE TRIGGER document_tallies_update AFTER UPDATE OF business_id, kind, state, total "
      "ON local_documents WHEN OLD.business_id IS NOT NEW.business_id OR OLD.kind IS NOT "
      "NEW.kind OR OLD.state IS NOT NEW.state OR OLD.total IS NOT NEW.total BEGIN\n" +
      document_tally_step("OLD", '-') + document_tally_step("NEW", '+') + "END;\n";
  sql += "CREATE TRIGGER outbox_tallies_insert AFTER INSERT ON outbox BEGIN\n" +
         outbox_tally_step("NEW", '+') + "END;\n";
  sql += "CREATE TRIGGER outbox_tallies_delete AFTER DELETE ON outbox BEGIN\n" +
         outbox_tally_step("OLD", '-') + "END;\n";
  sql +=
      "CREATE TRIGGER outbox_tallies_update AFTER UPDATE OF business_id, kind, status ON outbox "
      "WHEN OLD.business_id IS NOT NEW.business_id OR OLD.kind IS NOT NEW.kind OR OLD.status IS "
      "NOT NEW.status BEGIN\n" +
      outbox_tally_step("OLD", '-') + outbox_tally_step("NEW", '+') + "END;\n";
  sql += "COMMIT;\n";
  return sql;
}

DbResult<bool> has_tallies(Connection& conn) {
  auto stmt = ZELKOR_TRY(Statement::prepare(
      conn,
      "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name = 'document_tallies'"));
  return ZELKOR_TRY(query_count(stmt)) > 0;
}

}  // namespace

DbResult<void> ensure_tallies(Connection& conn) {
  if (ZELKOR_TRY(has_tallies(conn))) return {};
  if (auto made = conn.exec(tallies_batch()); !made) {
    if (conn.in_transaction()) (void)conn.exec("ROLLBACK");
    return made;
  }
  return {};
}

DbResult<std::int64_t> tallied_document_count(Connection& conn, std::int64_t business_id,
                                              std::string_view kind) {
  auto stmt =
      ZELKOR_TRY(Statement::prepare(conn,
                                    "SELECT COALESCE(SUM(documents), 0) FROM document_tallies "
                                    "WHERE business_id = ?1 AND kind = ?2"));
  stmt.bind(1, business_id).bind(2, kind);
  return query_count(stmt);
}

}  // namespace zelkor
