// Connection: owner of one open SQLCipher database handle (closed on destruction), with the few
// whole-text batches the store runs and the cache of its idle prepared statements (finalised
// before the handle closes). Transaction: a guard for "BEGIN DEFERRED" ... "COMMIT" that
// runs "ROLLBACK" when it is left without a commit while the connection is still inside the
// transaction, so a failure part way never leaves partial rows or an open transaction behind.
// Thread contract: neither type locks anything; the owner (Storage, or a backup routine with a
// connection of its own) serialises all use.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "storage/db_error.h"
#include "storage/statement_cache.h"

namespace zelkor {

class Connection {
 public:
  Connection() = default;
  explicit Connection(sqlite3* db)
      : db_(db),
        statements_(std::make_unique<StatementCache>()),
        damage_seen_(std::make_unique<bool>(false)) {}
  Connection(Connection&& other) noexcept
      : db_(std::exchange(other.db_, nullptr)),
        statements_(std::move(other.statements_)),
        damage_seen_(std::move(other.damage_seen_)) {}
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Opens (and with SQLITE_OPEN_CREATE in flags creates) the file; the error is the engine's text.
  static DbResult<Connection> open(const std::string& path, int flags);

  sqlite3* get() const { return db_; }
  // Runs a batch of statements separated by ";" and discards any rows.
  DbResult<void> exec(std::string_view sql);
  // The engine's text of the connection's last failure.
  DbError last_error() const;
  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t changes() const;
  bool in_transaction() const;
  // The idle statements Statement::prepare reuses; null on a connection that was never opened.
  // The cache keeps its address when the connection moves.
  StatementCache* statements() const { return statements_.get(); }
  // True once the engine has answered, on this connection or a statement of it, that the file is
  // damaged (SQLITE_CORRUPT, SQLITE_NOTADB). The note keeps its address when the connection moves,
  // so a statement notes into it (damage_note); null on a connection that was never opened.
  bool damage_seen() const { return damage_seen_ && *damage_seen_; }
  bool* damage_note() const { return damage_seen_.get(); }

 private:
  void close();

  sqlite3* db_ = nullptr;
  std::unique_ptr<StatementCache> statements_;
  std::unique_ptr<bool> damage_seen_;
};

// Notes into `note` (when given) an engine answer that says the file is damaged.
void note_engine_damage(bool* note, int rc);

class Transaction {
 public:
  // "BEGIN DEFERRED" on the connection.
  static DbResult<Transaction> begin(Connection& conn);
  Transaction(Transaction&& other) noexcept : conn_(other.conn_) { other.conn_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  // "COMMIT"; on failure the destructor still rolls back when the transaction is open.
  DbResult<void> commit();

 private:
  explicit Transaction(Connection& conn) : conn_(&conn) {}
  Connection* conn_;  // null once committed or moved from
};

}  // namespace zelkor
