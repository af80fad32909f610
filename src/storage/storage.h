// Storage: the handle of the local encrypted database, one per process, shared by reference
// count (std::shared_ptr) between the application state and the print threads. It owns the
// database path as given, the one SQLCipher connection and the 32-byte key (kept so backup
// copies can be opened with it, wiped when the handle goes).
// Once the engine answers that the file is damaged, the store says so (damaged) from then on, and
// the writes of new work refuse (check_writable) rather than write into it.
// Thread contract: the connection is opened without the engine's own mutex; the store's one
// mutex is the only thing that serialises it; the damage mark is atomic. with_connection holds
// that lock for one statement, one transaction or one short group of statements; it is not
// re-entrant, so nothing that runs under it may call another store operation. The lock is released
// on every path.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "core/app_error.h"
#include "core/clock.h"
#include "core/random.h"
#include "storage/connection.h"
#include "storage/database_key.h"
#include "storage/log_note.h"

namespace zelkor {

class DataProtection;

class Storage {
 public:
  // clock must outlive the store; it stamps every row the store writes.
  Storage(std::filesystem::path path, Connection conn, const DatabaseKey& key, const Clock& clock);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const DatabaseKey& key() const { return key_; }
  const Clock& clock() const { return clock_; }
  // The clock's current time as stored time text.
  std::string now_text() const;

  // Runs fn(Connection&) under the store's lock and returns what it returns. A damaged file the
  // engine met meanwhile is noted on the store.
  template <class F>
  decltype(auto) with_connection(F&& fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    const DamageWatch watch{*this};
    const MainRecordWatch record{*this};
    return std::forward<F>(fn)(conn_);
  }

  // True once the engine has found the file damaged; never false again in this process.
  bool damaged() const { return damaged_.load(std::memory_order_acquire); }
  // The refusal of new work (sales, orders, expenses, menu changes) on a damaged store: storage,
  // kStoreDamagedWhileRunningText. Nothing otherwise.
  Result<void> check_writable() const;

  // Copies the write-ahead log's committed pages into the main file, so that what was recorded
  // no longer lives in the log alone. Passive: it waits for nothing, and the log is reused from its
  // start afterwards. When the whole log was copied, the main file's own record of the log
  // (main_log_record.h) names that use of the log and is copied in too. `closing` (a clean exit)
  // marks the record closed and then empties the log file; it fails when the log could not be
  // copied whole. A failure is returned and changes nothing recorded.
  Result<void> checkpoint(bool closing = false);
  // At a clean exit: the whole log folded into the main file, the main file marked closed and the
  // log emptied (checkpoint(true)), then the note that the store is open removed (store_check.h).
  // A stop at any point of it leaves a store that opens: once the main file says it was closed,
  // an emptied or missing log and a note left behind are no loss. Call it last: what is written
  // after it has that note no more. A failed checkpoint leaves the note.
  Result<void> settle_at_exit();

  // From here on the open note records, after every transaction and checkpoint, how far the log
  // reaches (log_note.h). The engine's own checkpoint at every 1,000 frames of log is taken over
  // by the same watch. Called once by open_storage, after the note is made.
  void watch_log();
  // From here on the main file keeps its own record of the log (main_log_record.h): its table is
  // made. Called once by open_storage, with the schema.
  void keep_main_log_record();
  // At open, once the record is kept: the main file says at once that the store is open, and
  // which use of the log it holds, before any work of this start is written.
  Result<void> record_open();

 private:
  const std::filesystem::path path_;
  DatabaseKey key_;
  const Clock& clock_;
  // Notes on the store, when its call ends, what the connection saw of a damaged file.
  struct DamageWatch {
    Storage& store;
    ~DamageWatch() {
      if (store.conn_.damage_seen()) store.damaged_.store(true, std::memory_order_release);
    }
  };
  // After a call whose transaction ended with the engine's own checkpoint of the whole log,
  // writes the main file's record of it before the lock is let go.
  struct MainRecordWatch {
    Storage& store;
    ~MainRecordWatch() {
      if (store.log_watch_.record_due) (void)store.record_in_main_locked(false);
    }
  };
  // What the log's watch keeps: the note, and whether a checkpoint copied the whole log since
  // the main file's record was last written (the record then follows) or anything was written
  // since the record marked the store closed.
  struct LogWatch {
    std::unique_ptr<LogNote> note;
    bool record_kept = false;  // the main file's table of the record is there
    bool written = true;       // a transaction other than the record's own ended since it
    bool record_due = false;
    std::uint32_t whole_frames = 0;  // the log's frames at that checkpoint, all copied
    bool closed_in_main = false;
  };
  // Under the lock: a passive checkpoint, then (closing, forced, or the whole log copied after a
  // transaction) the record.
  DbResult<void> checkpoint_locked(bool closing, bool force = false);
  // Under the lock, after a checkpoint that copied the whole log: writes the main file's record
  // and copies it in (emptying the log when closing).
  DbResult<void> record_in_main_locked(bool closing);
  static int on_log_grown(void* context, sqlite3* db, const char* name, int frames);

  std::mutex mutex_;
  LogWatch log_watch_;  // guarded by mutex_
  Connection conn_;     // guarded by mutex_
  std::atomic<bool> damaged_{false};
};

// What opening needs from the platform and the seams: sealing of the key file, the random
// source for a new key and a new log's salts, the clock for the rows' time stamps, and where
// the start's lines go (the standard error when empty).
struct StorageSeams {
  DataProtection& protection;
  RandomSource& random;
  const Clock& clock;
  std::function<void(std::string_view line)> log = {};
};

// Opens the store at start-up: creates the key file's folder, reads the key (or makes the key
// file on first use: under the pending name pending_key_path until the new store's tables are in
// its main file, so a key file says the store was made whole; a store whose key is still pending
// never held the register's work and is made again, with a line in the log), opens and keys the
// database with foreign keys and the write-ahead log on,
// has the engine check every page whatever the store's size before anything is written (a store
// that fails is refused with its files as they were), brings the schema to version 2 and records
// the key fingerprint. Storage errors only; a failed open leaves no connection behind and deletes
// nothing the caller had. The program runs it on its command thread while the window and its web
// process start: a long check holds up the page's commands, never the window.
// The key file's name while its store is being made ("db.key.new" beside "db.key").
std::filesystem::path pending_key_path(const std::filesystem::path& key_path);

Result<std::shared_ptr<Storage>> open_storage(std::filesystem::path db_path,
                                              const std::filesystem::path& key_path,
                                              const StorageSeams& seams);

}  // namespace zelkor
