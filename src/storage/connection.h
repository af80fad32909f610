// Connection: owner of one open SQLCipher database handle (closed on destruction), with the few
// whole-text batches the store runs. Transaction: a guard for "BEGIN DEFERRED" ... "COMMIT" that
// runs "ROLLBACK" when it is left without a commit while the connection is still inside the
// transaction, so a failure part way never leaves partial rows or an open transaction behind.
// Thread contract: neither type locks anything; the owner (Storage, or a backup routine with a
// connection of its own) serialises all use.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <string>
#include <string_view>

#include "storage/db_error.h"

namespace zelkor {

class Connection {
 public:
  Connection() = default;
  explicit Connection(sqlite3* db) : db_(db) {}
  Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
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

 private:
  sqlite3* db_ = nullptr;
};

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
