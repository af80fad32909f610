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
#include "storage/main_log_record.h"

namespace zelkor {

// The smallest whole database file: one page of the store's page size (SQLCipher's 4096), the
// first of which holds the header. A shorter main file cannot hold the store.
inline constexpr std::uintmax_t kStoreHeaderBytes = 4096;

// Refuses, before anything is opened, a main file that is missing, empty or shorter than its
// header while its key file or a non-empty write-ahead log says a store was made here. Neither
// the key nor a log nor a main file with content: a first start, nothing refused. Reads sizes
// only.
Result<void> check_store_files(const std::filesystem::path& db_path,
                               const std::filesystem::path& key_path);

// How the write-ahead log of a store with a main file stands against what the main file itself
// records (main_log_record.h, absent for an older build's store) and the open note:
//  - sound: the engine replays everything recorded, and nothing older than the main file;
//  - lost: the store was left open and its log is gone;
//  - damaged: the log replays less than the note records it held (cut, emptied, zero-filled, a
//    damaged frame);
//  - older: the log is of a use the main file went past (an older copy put back);
//  - note_damaged: the store was left open and its note is gone or is no note, so nothing
//    tells how far the log reached.
// A main file that says it was closed cleanly holds all its log held: an empty or missing log
// is sound beside it, whatever a note left by a stop at the very end of the close says.
enum class LogVerdict { sound, lost, damaged, older, note_damaged };
LogVerdict store_log_verdict(const std::filesystem::path& db_path,
                             const std::optional<MainLogRecord>& main);
// The refusal of a log that is not sound; nothing for a sound one.
Result<void> check_store_log(const std::filesystem::path& db_path,
                             const std::optional<MainLogRecord>& main);
// The verdict behind `refusal` when it is check_store_log's refusal of the store at `db_path`.
std::optional<LogVerdict> refused_log_verdict(const std::filesystem::path& db_path,
                                              const AppError& refusal);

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
// A note already there (a stop the register did not finish) stands, unless `begin_again`: the
// main file holds everything (it was closed cleanly, or the cashier chose to go on with it), and
// the note starts again from the empty record.
Result<void> note_store_open(const std::filesystem::path& db_path, bool begin_again = false);
// Removed once the log is folded into the main file and the store closes cleanly.
void note_store_closed(const std::filesystem::path& db_path);
// The cashier chose to go on with what the main file holds, after the store was refused for its
// log (`refusal`, refused_log_verdict): a damaged or older log is set aside under the name
// "pos.sqlite3-wal-damaged-<n>" (never over another file), while a log that follows the main
// file but whose note was lost stays (the engine replays what it holds, never less than the main
// file alone); the note becomes the mark that the main file is opened as it is (flushed), so the
// next start opens it. Refused when the store was not refused for its log, or the cashier
// already went on.
Result<void> go_on_without_lost_log(const std::filesystem::path& db_path,
                                    std::optional<LogVerdict> refusal);

// The refusal of a damaged store: `status` says what is damaged.
AppError store_damaged_error(const std::filesystem::path& db_path, std::string_view status);

// The companion files of the database (write-ahead log, shared-memory index, rollback journal)
// as found before the store opens, put back by restore(): a file found is rewritten with the
// bytes it had, one that was not there is removed.
class CompanionFiles {
 public:
  // `with_log_bytes`: the log's bytes are kept too (a start about to write the log's header).
  static CompanionFiles capture(const std::filesystem::path& db_path, bool with_log_bytes = false);
  void restore() const;

 private:
  struct Found {
    std::filesystem::path path;
    bool there = false;
    std::optional<std::string> bytes;  // the file's bytes, when read
  };
  std::vector<Found> files_;
};

}  // namespace zelkor
