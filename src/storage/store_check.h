// The store's checks at open: the register never makes a new store over files that may hold its
// data, and never opens one that its own engine finds damaged. Before anything is opened the
// files are looked at (their sizes only); after the key is given, the engine's quick check reads
// every page once. A refusal names the data folder, says what is damaged and what the cashier
// can still do, and leaves every file as it was: the companion files the engine may write while
// it checks (its write-ahead log and its shared-memory index) are put back as they were found.
// Thread contract: free functions and a value type on the file system and one connection that
// the caller owns; no shared state.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app_error.h"
#include "core/result.h"
#include "storage/connection.h"

namespace zelkor {

// The smallest whole database file: one page of the store's page size (SQLCipher's 4096), the
// first of which holds the header. A shorter main file cannot hold the store.
inline constexpr std::uintmax_t kStoreHeaderBytes = 4096;

// Refuses, before anything is opened, a main file that is missing, empty or shorter than its
// header while its key file or a non-empty write-ahead log says a store was made here, and a
// store left open (its open note is there) whose write-ahead log is gone or falls short of what
// the note records. Neither the key nor a
// log nor a main file with content: a first start, nothing refused. Reads sizes only.
Result<void> check_store_files(const std::filesystem::path& db_path,
                               const std::filesystem::path& key_path);

// The engine's quick check of every page of the keyed connection ("ok" or the first fault
// found). At open, the connection must not yet have written anything.
Result<void> check_store_pages(Connection& conn, const std::filesystem::path& db_path);

// The note beside the main file that the store is in use ("pos.sqlite3-open", 0600, holding the
// record of how far the log reached, log_note.h). What
// is recorded lives in the write-ahead log until a checkpoint folds it into the main file, and the
// engine never removes the log of a store it did not close: a store left open by a stop the
// register did not finish (power cut, killed process) still has its log beside it, even an empty
// one. So the note with no log beside it says the log was removed since, and with it whatever
// was recorded after the last checkpoint; the store is refused rather than opened without it.
std::filesystem::path open_note_path(const std::filesystem::path& db_path);
// Made and flushed to the disk (with its folder's entry) as the store opens, before it writes.
Result<void> note_store_open(const std::filesystem::path& db_path);
// Removed once the log is folded into the main file and the store closes cleanly.
void note_store_closed(const std::filesystem::path& db_path);
// True when the store was left open (the note is there) beside a main file with content but
// without its write-ahead log.
bool store_log_lost(const std::filesystem::path& db_path);
// True when the store was left open beside a main file with content and a write-ahead log that
// the engine would replay less of than the note records it held (log_note.h): cut, emptied,
// zero-filled or damaged since.
bool store_log_damaged(const std::filesystem::path& db_path);
// The cashier chose to go on with what the main file holds: a damaged log is set aside under the
// name "pos.sqlite3-wal-damaged-<n>" (never over another file), and the note is removed
// (flushed), so the next start opens the main file as it is. Refused when the log is neither lost
// nor damaged.
Result<void> go_on_without_lost_log(const std::filesystem::path& db_path);

// The refusal of a damaged store: `status` says what is damaged.
AppError store_damaged_error(const std::filesystem::path& db_path, std::string_view status);

// The companion files of the database (write-ahead log, shared-memory index, rollback journal)
// as found before the store opens, put back by restore(): a file found is rewritten with the
// bytes it had, one that was not there is removed.
class CompanionFiles {
 public:
  static CompanionFiles capture(const std::filesystem::path& db_path);
  void restore() const;

 private:
  struct Found {
    std::filesystem::path path;
    bool there = false;
    std::optional<std::string> index_bytes;  // the shared-memory index's bytes, when read
  };
  std::vector<Found> files_;
};

}  // namespace zelkor
