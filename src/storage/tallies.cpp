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
  if (t.amount) sql += ", amount = amount " + std::string(1, sign) + " " + magnitude(r + ".total");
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

}  // namespace

std::string saturated_magnitude_sum_sql(std::string_view column, std::string_view from_where) {
  return "SELECT CASE WHEN typeof(s) = 'integer' THEN s WHEN s > 0 THEN 9223372036854775807 "
         "ELSE 0 END FROM (SELECT " +
         magnitude_sum(column) + " AS s " + std::string(from_where) + ")";
}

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
