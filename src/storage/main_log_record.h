// What the main file itself knows of its write-ahead log, kept in the one row of the table
// `store_log_state` inside the encrypted main file: whether the store was closed cleanly, and
// the last use of the log (its salts) and how many of its frames the main file held whole when
// the row was written. The row is written and copied into the main file right after every
// checkpoint that copied the whole log (at open, after each sync, at the engine's own
// checkpoints) and, marked closed, as the last thing of a clean close.
// A log is begun again after such a checkpoint with its first salt one higher, so the uses that
// may follow the row's are the same use with at least its frames, or one of the few uses right
// after it; an older copy of the log, put back, is neither, and the engine would replay its
// older pages over a main file that went past them.
// The row is read from the main file alone (an immutable, read-only connection that leaves the
// log and its index untouched), before the store opens. A main file written by an older build
// has no such table: its log is judged by the open note alone, and the table is made at its
// first open.
// Thread contract: free functions on a path or on a connection the caller serialises.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "storage/connection.h"
#include "storage/database_key.h"
#include "storage/log_scan.h"

namespace zelkor {

struct MainLogRecord {
  bool closed = false;
  LogSalts salts;
  std::uint32_t frames = 0;
  bool operator==(const MainLogRecord&) const = default;
};

// The row as the main file holds it, read without the log; absent when the file has no such
// table (an older build's store) or cannot be read (the open that follows tells why).
std::optional<MainLogRecord> read_main_log_record(const std::filesystem::path& db_path,
                                                  const DatabaseKey& key);

// Makes the table when it is not there yet (at open, inside the schema's step).
DbResult<void> create_main_log_record_table(Connection& conn);

// Writes the row in a transaction of its own (it reaches the main file at the next checkpoint).
DbResult<void> write_main_log_record(Connection& conn, const MainLogRecord& record);

// True when the engine may replay `scan` over a main file holding `record`: the same use of
// the log with at least the frames the main file holds, or a use begun after it.
bool log_follows_main(const MainLogRecord& record, const LogScan& scan);

}  // namespace zelkor
