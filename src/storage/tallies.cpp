#include "storage/tallies.h"

#include <string>

#include "storage/statement.h"

namespace zelkor {
namespace {

// The amount of a group whose sum passed the top of the range (an amount is never negative).
constexpr std::string_view kPastRange = "-1";

// One tally table over one source table: rows keyed by business, kind and a third column, with
// a count and, for documents, the sum of the absolute totals.
struct Tally {
  std::string_view table;
  std::string_view source;
  std::string_view third;  // the state or status column (the same name in both tables)
  std::string_view count;  // the count column
  bool amount;             // whether the tally also sums the source's absolute totals
};

constexpr Tally kDocumentTally{"document_tallies", "local_documents", "state", "documents", true};
constexpr Tally kOutboxTally{"outbox_tallies", "outbox", "status", "operations", false};

// The amount's move for one row. An amount that would pass the top of the range becomes the mark
// kPastRange and keeps it (a real number there would lose its last digits, and so would every
// sum taken from it after, even back within the range) until its group has no documents left;
// the reader sums a marked group's rows instead.
std::string amount_step(const std::string& row, char sign) {
  const std::string m = magnitude_sql(row + ".total");
  const std::string mark(kPastRange);
  if (sign == '+') {
    return "CASE WHEN typeof(amount) = 'integer' AND amount >= 0 AND amount <= "
           "9223372036854775807 - " +
           m + " THEN amount + " + m + " ELSE " + mark + " END";
  }
  return "CASE WHEN documents = 1 THEN 0 WHEN typeof(amount) = 'integer' AND amount >= " + m +
         " THEN amount - " + m + " ELSE " + mark + " END";
}

// One row's part in its tally: made when missing (without a conflict, so no conflict policy of
// the statement that fired the trigger can replace a tally), then moved by `sign` (+ or -).
std::string tally_step(const Tally& t, std::string_view row, char sign) {
  const std::string r(row);
  const std::string third(t.third);
  const std::string count(t.count);
  const std::string key = "business_id = " + r + ".business_id AND kind = " + r + ".kind AND " +
                          third + " = " + r + "." + third;
  std::string sql = "INSERT INTO " + std::string(t.table) + " (business_id, kind, " + third + ", " +
                    count + (t.amount ? ", amount" : "") + ") SELECT " + r + ".business_id, " + r +
                    ".kind, " + r + "." + third + ", 0" + (t.amount ? ", 0" : "") +
                    " WHERE NOT EXISTS (SELECT 1 FROM " + std::string(t.table) + " WHERE " + key +
                    ");\n";
  sql += "UPDATE " + std::string(t.table) + " SET " + count + " = " + count + " " + sign + " 1";
  if (t.amount) sql += ", amount = " + amount_step(r, sign);
  return sql + " WHERE " + key + ";\n";
}

// The three triggers that keep a tally: insert, delete, and an update of a counted column.
std::string tally_triggers(const Tally& t) {
  const std::string name(t.table);
  const std::string on = " ON " + std::string(t.source);
  const std::string third(t.third);
  std::string columns = "business_id, kind, " + third;
  std::string changed =
      "OLD.business_id IS NOT NEW.business_id OR OLD.kind IS NOT NEW.kind OR "
      "OLD." +
      third + " IS NOT NEW." + third;
  if (t.amount) {
    columns += ", total";
    changed += " OR OLD.total IS NOT NEW.total";
  }
  return "CREATE TRIGGER " + name + "_insert AFTER INSERT" + on + " BEGIN\n" +
         tally_step(t, "NEW", '+') + "END;\n" + "CREATE TRIGGER " + name + "_delete AFTER DELETE" +
         on + " BEGIN\n" + tally_step(t, "OLD", '-') + "END;\n" + "CREATE TRIGGER " + name +
         "_update AFTER UPDATE OF " + columns + on + " WHEN " + changed + " BEGIN\n" +
         tally_step(t, "OLD", '-') + tally_step(t, "NEW", '+') + "END;\n";
}

// A sum of magnitudes that cannot fail: the high and low 32 bits are summed apart (neither sum
// can pass the range), and their combination turns into a real number when it does, as the
// triggers' additions do.
std::string magnitude_sum(std::string_view column) {
  const std::string m = magnitude_sql(column);
  return "(SUM(" + m + " >> 32) * 4294967296 + SUM(" + m + " & 4294967295))";
}

// The document tallies' rows filled from the documents, a sum past the range marked.
std::string document_tallies_fill() {
  const std::string sum = magnitude_sum("total");
  return "INSERT INTO document_tallies (business_id, kind, state, documents, amount)\n"
         "  SELECT business_id, kind, state, COUNT(*), CASE WHEN typeof(" +
         sum + ") = 'integer' THEN " + sum + " ELSE " + std::string(kPastRange) +
         " END\n  FROM local_documents GROUP BY business_id, kind, state;\n";
}

// A store whose document tallies came before the mark: their triggers made again and their rows
// filled again from the documents (an amount that once passed the range may since have come
// back with its last digits lost). One transaction.
std::string marked_amounts_batch() {
  return "BEGIN;\n"
         "DROP TRIGGER document_tallies_insert;\n"
         "DROP TRIGGER document_tallies_delete;\n"
         "DROP TRIGGER document_tallies_update;\n"
         "DELETE FROM document_tallies;\n" +
         document_tallies_fill() + tally_triggers(kDocumentTally) + "COMMIT;\n";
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
  sql += document_tallies_fill() +
         "INSERT INTO outbox_tallies (business_id, kind, status, operations)\n"
         "  SELECT business_id, kind, status, COUNT(*) FROM outbox\n"
         "  GROUP BY business_id, kind, status;\n";
  sql += tally_triggers(kDocumentTally) + tally_triggers(kOutboxTally);
  sql += "COMMIT;\n";
  return sql;
}

DbResult<bool> has_tallies(Connection& conn) {
  auto stmt = ZELKOR_TRY(Statement::prepare(
      conn,
      "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name = 'document_tallies'"));
  return ZELKOR_TRY(query_count(stmt)) > 0;
}

DbResult<bool> has_marked_amounts(Connection& conn) {
  auto stmt = ZELKOR_TRY(
      Statement::prepare(conn,
                         "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'trigger' AND name = "
                         "'document_tallies_insert' AND instr(sql, 'ELSE " +
                             std::string(kPastRange) + " END') > 0"));
  return ZELKOR_TRY(query_count(stmt)) > 0;
}

DbResult<void> run_batch(Connection& conn, const std::string& batch) {
  if (auto made = conn.exec(batch); !made) {
    if (conn.in_transaction()) (void)conn.exec("ROLLBACK");
    return made;
  }
  return {};
}

}  // namespace

std::string magnitude_sql(std::string_view column) {
  const std::string c(column);
  return "(CASE WHEN " + c + " >= 0 THEN " + c + " WHEN " + c +
         " = -9223372036854775808 THEN 9223372036854775807 ELSE -" + c + " END)";
}

std::string saturated_magnitude_sum_sql(std::string_view column, std::string_view from_where) {
  return "SELECT CASE WHEN typeof(s) = 'integer' THEN s WHEN s > 0 THEN 9223372036854775807 "
         "ELSE 0 END FROM (SELECT " +
         magnitude_sum(column) + " AS s " + std::string(from_where) + ")";
}

DbResult<void> ensure_tallies(Connection& conn) {
  if (!ZELKOR_TRY(has_tallies(conn))) return run_batch(conn, tallies_batch());
  if (!ZELKOR_TRY(has_marked_amounts(conn))) return run_batch(conn, marked_amounts_batch());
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
