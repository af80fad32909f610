// Reading the store's write-ahead log the way the engine replays it after a stop it did not
// finish: the log's header (its magic, format, page size, the two salts that mark one use of the
// log from its start, and the header's own checksum), then its frames in order, each counted
// while its salts are the header's and its checksum, carried on from the frame before, holds.
// The engine replays up to the last such frame that ends a transaction and nothing after it; a
// header that fails makes it replay nothing. The log's frame headers are not encrypted (only the
// pages they carry are), so this needs no key.
// Thread contract: a free function on one file; no shared state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace zelkor {

// The two salts of one use of the log: a log begun again after a checkpoint gets new ones.
struct LogSalts {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  bool operator==(const LogSalts&) const = default;
};

struct LogScan {
  // Absent when the file is missing, shorter than a header, or its header fails: the engine
  // replays nothing from it.
  std::optional<LogSalts> salts;
  // The header's count of the checkpoints that began the log again: 0 for the first use of a
  // log file, whose salts are random.
  std::uint32_t sequence = 0;
  // How many frames the engine replays: the number of the last sound frame that ends a
  // transaction (0 for none).
  std::uint32_t committed = 0;
};

// Reads the log at `log_path` until `enough` committed frames are found (or to its end).
LogScan scan_log(const std::filesystem::path& log_path, std::uint32_t enough = UINT32_MAX);

// The salts of the log's header when it holds a sound one, read through an open descriptor
// (the running store's own reading of its log after each transaction).
std::optional<LogSalts> read_log_salts(int log_fd);

// Makes the log at `log_path` a sound header naming `salts` (with a use count of `sequence`,
// at least 1) and no frame yet, followed by one byte that is no frame. The engine reads such a
// header when it opens the store and writes its first frames under those salts, where it would
// take random ones for a log without a header (or of use count 0). Not flushed: until the
// engine writes a frame the log holds nothing. An error number on failure, 0 on success.
int write_log_header(const std::filesystem::path& log_path, const LogSalts& salts,
                     std::uint32_t sequence, std::uint32_t page_size);

}  // namespace zelkor
