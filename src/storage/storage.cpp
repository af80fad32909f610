#include "storage/storage.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "storage/log_scan.h"
#include "storage/main_log_record.h"
#include "storage/private_files.h"
#include "storage/schema.h"
#include "storage/session_store.h"
#include "storage/statement.h"
#include "storage/storage_texts.h"
#include "storage/store_check.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

// The log's length, in frames, at which a transaction is followed by a checkpoint (the engine's
// own default, taken over with the watch of the log).
constexpr int kCheckpointFrames = 1000;

constexpr int kOpenFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

// Keys the fresh connection. The key statement is the first statement it ever runs; a key that
// does not fit an existing file fails at the first read of a page (the journal mode switch).
DbResult<void> key_connection(Connection& conn, const DatabaseKey& key) {
  std::string pragma = key_pragma(key);
  auto keyed = conn.exec(pragma);
  wipe_secret(pragma.data(), pragma.size());
  if (!keyed) return keyed;

  // A build that resolved sqlite3_* to a plain SQLite would ignore the key and write an
  // unencrypted file; SQLCipher alone answers this pragma.
  Statement version = ZELKOR_TRY(Statement::prepare(conn, "PRAGMA cipher_version;"));
  if (!ZELKOR_TRY(version.step()))
    return fail(DbError{"SQLCipher is not available: cipher_version gave no answer"});

  return conn.exec(
      "PRAGMA cipher_log_level = NONE;\n"
      "PRAGMA foreign_keys = ON;\n"
      // A row replaced by a conflict policy fires its delete triggers, so the tallies follow it.
      "PRAGMA recursive_triggers = ON;\n"
      "PRAGMA journal_mode = WAL;");
}

// The database file is made here, 0600, before the engine opens it: the engine would make it
// with the process's default mode, and takes that of the database for its write-ahead log and
// shared-memory index. Files left wider by an older start are narrowed first.
std::error_code prepare_database_files(const std::filesystem::path& db_path) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::filesystem::path companion = db_path;
    companion += suffix;
    narrow_mode(companion, kPrivateFileMode);
  }
  return create_private_file(db_path, false);
}

// A main file that holds no table at all while the key file was already there: whatever was
// recorded lived in the log alone, and the log is gone or was cut before its first transaction.
// Read through the engine, so a sound log's tables count.
Result<void> check_store_has_tables(Connection& conn, const std::filesystem::path& db_path) {
  auto tables = [&]() -> DbResult<std::int64_t> {
    Statement count = ZELKOR_TRY(Statement::prepare(conn, "SELECT COUNT(*) FROM sqlite_schema"));
    return query_count(count);
  }();
  if (!tables) return fail(db_error_to_app_error(std::move(tables.error())));
  if (*tables > 0) return {};
  return fail(store_damaged_error(db_path, kStoreTablesMissingText));
}

// Opens and keys the connection and has the engine check every page before anything is written,
// whatever the store's size: a damaged store of any size is refused before its files change.
// Until the check has passed the connection does not fold its write-ahead log into the main file
// when it closes, so a refusal changes neither. Beside a key file that was already there, a store
// without tables is refused too.
Result<Connection> opened_and_checked(const std::filesystem::path& db_path, const DatabaseKey& key,
                                      bool key_was_there) {
  Connection conn = ZELKOR_TRY(to_result(Connection::open(db_path.string(), kOpenFlags)));
  sqlite3_db_config(conn.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (auto keyed = key_connection(conn, key); !keyed) {
    // A main file shorter than its header says it is fails the first read as corrupt; a key that
    // does not fit the first page (damaged, or a main file or log of another register) fails as
    // "not a database". Either is a damaged store.
    const int primary = keyed.error().code & 0xff;
    if (primary == SQLITE_CORRUPT || keyed.error().message == sqlite3_errstr(SQLITE_CORRUPT)) {
      return fail(store_damaged_error(db_path, kStoreCheckFailedText)
                      .with_detail(std::move(keyed.error().message)));
    }
    if (primary == SQLITE_NOTADB) {
      return fail(store_damaged_error(db_path, kStoreKeyMismatchText)
                      .with_detail(std::move(keyed.error().message)));
    }
    return fail(db_error_to_app_error(std::move(keyed.error())));
  }
  ZELKOR_TRY_VOID(check_store_pages(conn, db_path));
  if (key_was_there) ZELKOR_TRY_VOID(check_store_has_tables(conn, db_path));
  sqlite3_db_config(conn.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return conn;
}

std::filesystem::path log_path_of(const std::filesystem::path& db_path) {
  std::filesystem::path log = db_path;
  log += "-wal";
  return log;
}

// True when the store has a main file and the engine would begin its log anew: the log replays
// nothing and has no header of a later use (none, or that of a new log file, whose salts the
// engine takes at random).
bool log_begins_anew(const std::filesystem::path& db_path) {
  std::error_code unreadable;
  const std::uintmax_t main_size = std::filesystem::file_size(db_path, unreadable);
  if (unreadable || main_size < kStoreHeaderBytes) return false;
  const LogScan scan = scan_log(log_path_of(db_path), 1);
  return scan.committed == 0 && (!scan.salts || scan.sequence == 0);
}

// Writes the header of the log's next use: its first salt one past the main file's record's
// (a use the record may be followed by), or at random without a record.
std::error_code begin_log(const std::filesystem::path& db_path,
                          const std::optional<MainLogRecord>& main, RandomSource& random) {
  std::array<std::uint8_t, 8> drawn{};
  random.fill(drawn);
  const auto word = [&](std::size_t at) {
    return (std::uint32_t{drawn[at]} << 24) | (std::uint32_t{drawn[at + 1]} << 16) |
           (std::uint32_t{drawn[at + 2]} << 8) | std::uint32_t{drawn[at + 3]};
  };
  const LogSalts salts{main ? main->salts.first + 1 : word(0), word(4)};
  const int error = write_log_header(log_path_of(db_path), salts, 1,
                                     static_cast<std::uint32_t>(kStoreHeaderBytes));
  if (error != 0) return {error, std::generic_category()};
  return {};
}

// The files of a store whose making never finished, its pending key last.
Result<void> discard_unmade_store(const std::filesystem::path& db_path,
                                  const std::filesystem::path& pending_key) {
  std::vector<std::filesystem::path> files;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::path file = db_path;
    file += suffix;
    files.push_back(std::move(file));
  }
  files.push_back(open_note_path(db_path));
  files.push_back(pending_key);
  for (const std::filesystem::path& file : files) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec) {
      return fail(AppError::storage(std::string(kDatabaseFileFailedText) +
                                    std::string(file_failure_reason(ec)) + ".")
                      .with_detail(ec.message()));
    }
  }
  return {};
}

// Gives the new store's key its name, flushed with the folder's entry.
std::error_code take_pending_key(const std::filesystem::path& pending_key,
                                 const std::filesystem::path& key_path) {
  if (::rename(pending_key.c_str(), key_path.c_str()) != 0) {
    return {errno, std::generic_category()};
  }
  return flush_folder(key_path.has_parent_path() ? key_path.parent_path()
                                                 : std::filesystem::path("."));
}

}  // namespace

Storage::Storage(std::filesystem::path path, Connection conn, const DatabaseKey& key,
                 const Clock& clock)
    : path_(std::move(path)), key_(key), clock_(clock), conn_(std::move(conn)) {}

Storage::~Storage() {
  // The main file is marked closed first; the engine then folds the log into it and removes the
  // log when the last connection closes cleanly, and only then is the note that the store is
  // open removed. A store whose mark could not be written (damaged, a full disk) keeps its log,
  // and its note with it, as a stop that was not clean would.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A connection already set to leave its log (a stop like the process's end) is left so.
    int keeps_log = 0;
    if (conn_.get() != nullptr) {
      sqlite3_db_config(conn_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, -1, &keeps_log);
    }
    // A store whose open did not get as far as its record (a failed open) is left as a stop
    // that was not clean leaves it: the main file may still say an earlier start left it open.
    if (conn_.get() != nullptr && keeps_log == 0 && !log_watch_.closed_in_main &&
        (!log_watch_.record_kept || damaged() || !checkpoint_locked(true))) {
      sqlite3_db_config(conn_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    log_watch_.note.reset();
  }
  conn_ = Connection();
  std::error_code unreadable;
  if (!std::filesystem::exists(log_path_of(path_), unreadable) && !unreadable) {
    note_store_closed(path_);
  }
  wipe_secret(key_.data(), key_.size());
}

std::string Storage::now_text() const { return now_rfc3339(clock_); }

Result<void> Storage::check_writable() const {
  if (!damaged()) return {};
  return fail(AppError::storage_told(std::string(kStoreDamagedWhileRunningText)));
}

// Runs after each transaction, on the committing connection under the store's lock.
int Storage::on_log_grown(void* context, sqlite3* db, const char* name, int frames) {
  auto* watch = static_cast<LogWatch*>(context);
  watch->closed_in_main = false;
  watch->written = true;
  if (frames >= kCheckpointFrames) {
    int logged = 0;
    int copied = 0;
    if (sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) ==
        SQLITE_OK) {
      if (watch->note) watch->note->checkpointed(logged, copied);
      if (logged > 0 && copied == logged) {
        watch->record_due = true;
        watch->whole_frames = static_cast<std::uint32_t>(logged);
      }
      return SQLITE_OK;
    }
  }
  if (watch->note) watch->note->committed(frames);
  return SQLITE_OK;
}

DbResult<void> Storage::checkpoint_locked(bool closing, bool force) {
  int logged = 0;
  int copied = 0;
  const int rc =
      sqlite3_wal_checkpoint_v2(conn_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
  note_engine_damage(conn_.damage_note(), rc);
  if (rc != SQLITE_OK) return fail(conn_.last_error());
  if (log_watch_.note) log_watch_.note->checkpointed(logged, copied);
  // A checkpoint held up part way (a reader of older pages) leaves the main file's record as it
  // was: the main file does not yet hold that use of the log whole.
  if (logged < 0 || copied < logged) {
    if (closing) return fail(DbError{"the log could not be copied whole into the main file"});
    return {};
  }
  // Nothing written since the last record but the record itself: the main file's record stands
  // (an idle register's checkpoints write nothing).
  if (!closing && !force && (logged == 0 || !log_watch_.written)) return {};
  log_watch_.record_due = true;
  log_watch_.whole_frames = static_cast<std::uint32_t>(logged);
  // What was recorded is in the main file by now; a record that could not follow it leaves the
  // older one, which names an older use of the log (a clean exit needs it, and fails without).
  DbResult<void> recorded = record_in_main_locked(closing);
  if (closing) return recorded;
  return {};
}

DbResult<void> Storage::record_in_main_locked(bool closing) {
  log_watch_.record_due = false;
  if (!log_watch_.record_kept) {
    if (closing) return fail(DbError{"the main file keeps no record of its log"});
    return {};
  }
  if (conn_.in_transaction()) return {};
  // The use whose frames were all copied: the log is begun again only by the record's own write.
  const std::optional<LogSalts> salts = scan_log(log_path_of(path_), 0).salts;
  MainLogRecord record{closing, salts.value_or(LogSalts{}), log_watch_.whole_frames};
  for (int pass = 0;; ++pass) {
    ZELKOR_TRY_VOID(write_main_log_record(conn_, record));
    log_watch_.written = false;
    // The record's own write goes into the main file too; at a clean exit the log is emptied.
    int logged = 0;
    int copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(
        conn_.get(), nullptr, closing ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE,
        &logged, &copied);
    note_engine_damage(conn_.damage_note(), rc);
    if (rc != SQLITE_OK) return fail(conn_.last_error());
    if (log_watch_.note) log_watch_.note->checkpointed(logged, copied);
    if (closing) log_watch_.closed_in_main = true;
    // A log that had no use yet was begun by the record's own write, with salts of its own: the
    // record is written once more, naming that use, so later uses follow it.
    if (closing || salts || pass > 0 || logged <= 0 || copied < logged) return {};
    const std::optional<LogSalts> begun = scan_log(log_path_of(path_), 0).salts;
    if (!begun) return {};
    record = MainLogRecord{false, *begun, static_cast<std::uint32_t>(logged)};
  }
}

Result<void> Storage::record_open() {
  return to_result(with_connection(
      [&](Connection&) -> DbResult<void> { return checkpoint_locked(false, true); }));
}

Result<void> Storage::checkpoint(bool closing) {
  return to_result(
      with_connection([&](Connection&) -> DbResult<void> { return checkpoint_locked(closing); }));
}

void Storage::watch_log() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_watch_.note = LogNote::open(path_);
  sqlite3_wal_hook(conn_.get(), on_log_grown, &log_watch_);
}

void Storage::keep_main_log_record() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_watch_.record_kept = true;
}

Result<void> Storage::settle_at_exit() {
  ZELKOR_TRY_VOID(checkpoint(true));
  note_store_closed(path_);
  return {};
}

Result<std::shared_ptr<Storage>> open_storage(std::filesystem::path db_path,
                                              const std::filesystem::path& key_path,
                                              const StorageSeams& seams) {
  if (key_path.has_parent_path()) {
    std::error_code ec = make_private_folder(key_path.parent_path(), FolderClaim::own);
    if (ec) {
      return fail(AppError::storage(std::string(kDataFolderFailedText) +
                                    std::string(file_failure_reason(ec)) + ".")
                      .with_detail(ec.message()));
    }
  }

  // Files that may hold the register's data are never opened as a new store. A key file already
  // there is read first, so a key that cannot be read is told as such.
  std::error_code unreadable;
  const bool key_found = std::filesystem::exists(key_path, unreadable);
  const std::filesystem::path pending_key = pending_key_path(key_path);
  if (!key_found) {
    // A store whose making never finished: the register never had it, so it holds no session
    // and no document. It is made again.
    if (std::filesystem::exists(pending_key, unreadable)) {
      ZELKOR_TRY_VOID(discard_unmade_store(db_path, pending_key));
      const std::string_view line =
          "the local store's making had been stopped before it finished; it is made again";
      if (seams.log) {
        seams.log(line);
      } else {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
      }
    }
    // Without the key the main file's own record cannot be read: the note judges the log.
    ZELKOR_TRY_VOID(check_store_files(db_path, key_path));
    ZELKOR_TRY_VOID(check_store_log(db_path, std::nullopt));
  }

  // The key stays in the one result it was made in (no ZELKOR_TRY, which would copy the bytes
  // out), so the wipe below reaches its only copy.
  auto key = load_or_create_key(key_found ? key_path : pending_key, db_path, seams.protection,
                                seams.random);
  if (!key) return fail(std::move(key.error()));
  struct KeyWipe {
    DatabaseKey& k;
    ~KeyWipe() { wipe_secret(k.data(), k.size()); }
  } key_wipe{*key};
  if (key_found) ZELKOR_TRY_VOID(check_store_files(db_path, key_path));
  // What the main file itself says of its log, read before the engine sees the log.
  const std::optional<MainLogRecord> main_record = read_main_log_record(db_path, *key);
  ZELKOR_TRY_VOID(check_store_log(db_path, main_record));

  // A log the engine would begin anew takes salts of its own choosing, random: a stop right
  // after its first frames would leave a log that neither the note nor the main file names yet.
  // Its header is written first instead, naming the use right after the main file's.
  const bool log_begins = log_begins_anew(db_path);
  const CompanionFiles found = CompanionFiles::capture(db_path, log_begins);
  if (std::error_code ec = prepare_database_files(db_path)) {
    return fail(AppError::storage(std::string(kDatabaseFileFailedText) +
                                  std::string(file_failure_reason(ec)) + ".")
                    .with_detail(ec.message()));
  }
  if (log_begins) {
    if (std::error_code ec = begin_log(db_path, main_record, seams.random)) {
      // Told like the engine's own failure to write its log (a full disk asks for room).
      found.restore();
      return fail(db_error_to_app_error(DbError{
          "the write-ahead log's header could not be written: " + ec.message(), 0, ec.value()}));
    }
  }
  auto conn = opened_and_checked(db_path, *key, key_found);
  if (!conn) {
    // The connection is closed by now: what the engine made or rebuilt while it looked is put
    // back, so a refused store is left exactly as it was found.
    found.restore();
    return fail(std::move(conn.error()));
  }
  // Before the first write: from here on the log may hold what the main file does not.
  ZELKOR_TRY_VOID(note_store_open(db_path, main_record && main_record->closed));

  auto storage = std::make_shared<Storage>(std::move(db_path), std::move(*conn), *key, seams.clock);
  storage->watch_log();

  ZELKOR_TRY_VOID(to_result(storage->with_connection([](Connection& c) -> DbResult<void> {
    ZELKOR_TRY_VOID(run_schema_step(c));
    ZELKOR_TRY_VOID(create_main_log_record_table(c));
    create_lookup_indexes(c);
    return {};
  })));
  storage->keep_main_log_record();

  const std::string fingerprint = key_fingerprint(*key);
  const std::pair<std::string_view, std::string_view> fingerprint_row[] = {
      {"key_fingerprint", fingerprint}};
  ZELKOR_TRY_VOID(to_result(storage->with_connection(
      [&](Connection& c) { return set_meta_values_on(c, fingerprint_row); })));
  // What the log holds goes into the main file at once: the tables of a new store, and what a
  // stop the register did not finish left in the log alone. Without it a new store would keep
  // even its tables in the log until the first sync. The main file then says the store is open.
  // A checkpoint that fails changes nothing; a new store is not made without it.
  auto recorded = storage->record_open();
  if (!key_found) {
    ZELKOR_TRY_VOID(recorded);
    // The new store's tables are in its main file: its key takes its name.
    if (std::error_code ec = take_pending_key(pending_key, key_path)) {
      return fail(AppError::storage(std::string(kKeyFlushFailedText)).with_detail(ec.message()));
    }
  }
  return storage;
}

std::filesystem::path pending_key_path(const std::filesystem::path& key_path) {
  std::filesystem::path pending = key_path;
  pending += ".new";
  return pending;
}

}  // namespace zelkor
