/*
 * Wraps the engine's prepared statements. Prepare takes an idle statement of the same text from
 * the connection's cache, or else compiles one. Binding failures are held until step reports them.
 * Column readers check the stored type before converting, and the destructor hands a
 * cache-eligible statement back or finalises it. Callers prepare, bind, then step or run, and read
 * columns only after step answered true.
 */
#include "storage/statement.h"

#include <limits>
#include <string>
#include <utility>

namespace zelkor {
namespace {

// Names the stored type for error texts; any type code other than the four listed, such as
// SQLITE_NULL, reads as "Null".
std::string_view storage_type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Null";
  }
}

}  // namespace

DbResult<Statement> Statement::prepare(Connection& conn, std::string_view sql) {
  StatementCache* cache = conn.statements();
  if (cache != nullptr) {
    // A cached statement was reset and had its bindings cleared when it was put back, so it is
    // ready for new binds.
    if (sqlite3_stmt* idle = cache->take(sql)) return Statement(conn, idle, cache);
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc =
      sqlite3_prepare_v2(conn.get(), sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
  if (rc != SQLITE_OK) {
    note_engine_damage(conn.damage_note(), rc);
    sqlite3_finalize(stmt);
    return fail(conn.last_error());
  }
  // Text holding only whitespace or comments compiles with SQLITE_OK but yields no statement.
  if (stmt == nullptr) return fail(DbError{"statement text holds no statement"});
  // Only a statement compiled from the whole text is kept: the text it is kept under is then
  // the text the next prepare asks for.
  const bool whole_text = tail == sql.data() + sql.size();
  return Statement(conn, stmt, whole_text ? cache : nullptr);
}

// With stmt_ nulled, the moved-from object's destructor does nothing, so the statement is cached
// or finalised exactly once.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      cache_(other.cache_),
      damage_note_(other.damage_note_),
      bind_error_(std::move(other.bind_error_)) {}

Statement::~Statement() {
  if (stmt_ == nullptr) return;
  if (cache_ != nullptr) {
    cache_->put(stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
}

void Statement::note_bind(int rc) {
  // Only the first failing bind's message is kept; later failures do not overwrite it, and step
  // returns it before the engine runs anything.
  if (rc != SQLITE_OK && !bind_error_) bind_error_ = DbError{sqlite3_errmsg(db_)};
}

Statement& Statement::bind(int index, std::int64_t value) {
  note_bind(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes the engine copy the bytes, so the view need not outlive the call; the
  // explicit size keeps embedded NULs and needs no terminator.
  note_bind(
      sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

Statement& Statement::bind(int index, bool value) {
  return bind(index, static_cast<std::int64_t>(value ? 1 : 0));
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
  return value ? bind(index, std::string_view(*value)) : bind_null(index);
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value) {
  return value ? bind(index, *value) : bind_null(index);
}

Statement& Statement::bind_null(int index) {
  note_bind(sqlite3_bind_null(stmt_, index));
  return *this;
}

DbResult<bool> Statement::step() {
  if (bind_error_) return fail(*bind_error_);
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The code goes to the connection's damage note before the message, extended code and system
  // errno are reported.
  note_engine_damage(damage_note_, rc);
  return fail(
      DbError{sqlite3_errmsg(db_), sqlite3_extended_errcode(db_), sqlite3_system_errno(db_)});
}

DbResult<void> Statement::run() {
  // Steps until done, skipping any rows, so a write that answers a row still completes.
  for (;;) {
    auto r = ZELKOR_TRY(step());
    if (!r) return {};
  }
}

// Unlike destruction, the statement stays with this object; dropping bind_error_ lets the next
// round's binds be judged afresh.
void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  bind_error_.reset();
}

DbError Statement::type_error(int column, std::string_view wanted) const {
  const char* name = sqlite3_column_name(stmt_, column);
  std::string text = "Invalid column type ";
  text += storage_type_name(sqlite3_column_type(stmt_, column));
  text += " at index: " + std::to_string(column) + ", name: " + (name != nullptr ? name : "?");
  text += " (expected ";
  text += wanted;
  text += ")";
  return DbError{std::move(text)};
}

DbResult<std::string> Statement::text(int column) const {
  // A NULL or number in a text column fails rather than converting, e.g. "Invalid column type Null
  // at index: 2, name: token (expected Text)".
  if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return fail(type_error(column, "Text"));
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  // The byte count keeps embedded NULs; a null pointer is read as empty text.
  return std::string(bytes != nullptr ? bytes : "", static_cast<std::size_t>(size));
}

DbResult<std::int64_t> Statement::integer(int column) const {
  if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) {
    return fail(type_error(column, "Integer"));
  }
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
}

DbResult<std::uint32_t> Statement::u32(int column) const {
  auto v = ZELKOR_TRY(integer(column));
  // Values such as -1 or 4294967296 fail instead of wrapping.
  if (v < 0 || v > std::numeric_limits<std::uint32_t>::max()) {
    const char* name = sqlite3_column_name(stmt_, column);
    return fail(DbError{"Integer " + std::to_string(v) + " out of range at index " +
                        std::to_string(column) + ", name: " + (name != nullptr ? name : "?")});
  }
  return static_cast<std::uint32_t>(v);
}

DbResult<std::optional<std::string>> Statement::optional_text(int column) const {
  // NULL is tested first because text() would reject it.
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::optional<std::string>{};
  auto v = ZELKOR_TRY(text(column));
  return std::optional<std::string>(std::move(v));
}

DbResult<std::optional<std::int64_t>> Statement::optional_integer(int column) const {
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::optional<std::int64_t>{};
  auto v = ZELKOR_TRY(integer(column));
  return std::optional<std::int64_t>(v);
}

// Reads only the first row; the statement is left unfinished until reset or destroyed.
DbResult<std::int64_t> query_count(Statement& stmt) {
  auto row = ZELKOR_TRY(stmt.step());
  if (!row) return fail(DbError{"Query returned no rows"});
  return stmt.integer(0);
}

}  // namespace zelkor
