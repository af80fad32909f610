/*
 * Implements the ownership of one sqlite3 handle and the BEGIN/COMMIT guard. Every engine failure
 * becomes a DbError carrying the message, the extended code and the system errno. Answers that say
 * the file is damaged are noted into a heap-held flag that outlives moves of the connection.
 */
#include "storage/connection.h"

#include <string>
#include <utility>

namespace zelkor {

void note_engine_damage(bool* note, int rc) {
  // Masking with 0xff keeps only the primary code, so any extended code whose low byte is
  // SQLITE_CORRUPT or SQLITE_NOTADB also counts as damage.
  const int primary = rc & 0xff;
  if (note != nullptr && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)) *note = true;
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // Closing first releases this connection's own handle and cache before it takes the other's,
    // so they are not leaked.
    close();
    db_ = std::exchange(other.db_, nullptr);
    statements_ = std::move(other.statements_);
    damage_seen_ = std::move(other.damage_seen_);
  }
  return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
  // Statements left unfinalised would keep the handle open after the close.
  statements_.reset();
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

DbResult<Connection> Connection::open(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  Connection conn(db);  // closes the handle on every path, failure included
  if (rc != SQLITE_OK) {
    // With no handle there is no connection to ask, so only the generic text of the return code is
    // available.
    if (db == nullptr) return fail(DbError{sqlite3_errstr(rc)});
    return fail(conn.last_error());
  }
  return conn;
}

DbResult<void> Connection::exec(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    note_engine_damage(damage_note(), rc);
    // The engine allocates the message; it is copied first and then freed with sqlite3_free.
    std::string what = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return fail(DbError{std::move(what), sqlite3_extended_errcode(db_), sqlite3_system_errno(db_)});
  }
  return {};
}

DbError Connection::last_error() const {
  if (db_ == nullptr) return DbError{"database connection is not open"};
  return DbError{sqlite3_errmsg(db_), sqlite3_extended_errcode(db_), sqlite3_system_errno(db_)};
}

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

DbResult<Transaction> Transaction::begin(Connection& conn) {
  ZELKOR_TRY_VOID(conn.exec("BEGIN DEFERRED"));
  return Transaction(conn);
}

DbResult<void> Transaction::commit() {
  if (conn_ == nullptr) return fail(DbError{"transaction is no longer open"});
  auto r = conn_->exec("COMMIT");
  // conn_ is cleared only on success, so after a failed COMMIT the destructor can still roll back.
  if (r) conn_ = nullptr;
  return r;
}

Transaction::~Transaction() {
  // The engine may already have left the transaction, in which case a ROLLBACK would only fail.
  if (conn_ != nullptr && conn_->in_transaction()) {
    // The first failure is what the caller reports; a failing rollback adds nothing to it.
    (void)conn_->exec("ROLLBACK");
  }
}

}  // namespace zelkor
