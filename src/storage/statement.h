// Statement: one prepared statement with positional binding and the store's column rules. A
// statement compiled from a whole text goes back to its connection's StatementCache when it is
// destroyed (reset, bindings cleared) and the next prepare of that same text takes it from there
// instead of compiling it again; any other statement is finalised. The connection must outlive
// the statement: a statement lives inside one Storage::with_connection call, or in the scope of
// the connection a routine opened for itself.
// Column rules: a text column must hold text, an integer column a 64-bit integer (NULL,
// a real number or any other storage type is an error), an optional column reads NULL as
// absent, and an unsigned 32-bit column must lie in 0..2^32-1.
// Thread contract: used by one thread at a time, under whatever lock guards its connection.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/connection.h"
#include "storage/db_error.h"
#include "storage/statement_cache.h"

namespace zelkor {

class Statement {
 public:
  static DbResult<Statement> prepare(Connection& conn, std::string_view sql);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binding by position (1-based). A failing bind is remembered and reported by the next step.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, bool value);  // 1 or 0
  Statement& bind(int index, const std::optional<std::string>& value);
  Statement& bind(int index, const std::optional<std::int64_t>& value);
  Statement& bind_null(int index);
  // Keeps string literals from choosing the bool overload.
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }

  // Advances one row: true when a row is ready, false when the statement is done.
  DbResult<bool> step();
  // Runs a write to completion.
  DbResult<void> run();
  // Makes the statement ready to run again with new bindings (for bulk writes).
  void reset();

  DbResult<std::string> text(int column) const;
  DbResult<std::int64_t> integer(int column) const;
  DbResult<std::uint32_t> u32(int column) const;
  DbResult<std::optional<std::string>> optional_text(int column) const;
  DbResult<std::optional<std::int64_t>> optional_integer(int column) const;

 private:
  Statement(const Connection& conn, sqlite3_stmt* stmt, StatementCache* cache)
      : db_(conn.get()), stmt_(stmt), cache_(cache), damage_note_(conn.damage_note()) {}
  void note_bind(int rc);
  DbError type_error(int column, std::string_view wanted) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_;
  StatementCache* cache_;  // where the statement goes back to; null: finalised instead
  bool* damage_note_;      // the connection's note of a damaged file
  std::optional<DbError> bind_error_;
};

// A single-row query of one integer, as the counts read it: first row, first column.
DbResult<std::int64_t> query_count(Statement& stmt);

}  // namespace zelkor
