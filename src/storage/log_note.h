// How far the store's write-ahead log reached, kept outside the log in the store's open note
// (store_check.h): after every transaction the salts of the log's current use and the number of
// frames it then held, and after a checkpoint how many of them the main file holds as well. A log
// cut, emptied, zero-filled or damaged while the register was stopped makes the engine replay
// fewer frames than that, or none, and open without the sales they held; the note tells it apart
// from a log the register left as it was.
// The record is written in place (the note's 24 bytes, made when the note is made, so a full disk
// never fails it) after each transaction without waiting for the disk: what a stopped process
// wrote stays, and after a power cut the record can only be older than the log, which the engine
// flushes at every commit, never newer. A checkpoint's record is flushed, so a record that names
// a log use the engine has since begun again over is never found after a power cut.
// Thread contract: LogNote is used under the store's lock alone (it runs inside the engine's
// commit and the store's checkpoint); the free functions touch only the files they are given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "storage/log_scan.h"

namespace zelkor {

struct LogReach {
  LogSalts salts;
  std::uint32_t frames = 0;   // frames of this use of the log when its last transaction ended
  std::uint32_t settled = 0;  // how many of them a checkpoint has copied into the main file
  bool operator==(const LogReach&) const = default;
};

// The record a note holds; absent for an empty note (an older start's) or one that cannot be
// read.
std::optional<LogReach> read_log_reach(const std::filesystem::path& note_path);

// What is found at the note's place: nothing; a record; a note of no bytes (an older start's, whose
// notes were empty, or one whose making was stopped before its record was written: beside a
// store whose main file has no record of its own it reads as the empty record, beside one left
// open it vouches for nothing); the mark that the cashier chose to go on with what the main file
// holds (go_on_without_lost_log); or something else (a folder, a link, a pipe, bytes of no
// record), which says nothing of the log and is taken as a damaged note.
struct NoteFound {
  enum class Kind { absent, record, empty, go_on, unreadable };
  Kind kind = Kind::absent;
  LogReach reach;
};
NoteFound read_open_note(const std::filesystem::path& note_path);

// True when the engine would replay less of the log than `reach` records it held: fewer
// committed frames of the same use, or none (cut below its header, emptied, its header damaged)
// or those of another use while what the record names was not yet all in the main file. A use
// begun after the recorded one can only be the one right after it.
bool log_falls_short(const LogReach& reach, const LogScan& scan);

// Writes the go-on mark in the note's place (a new file renamed over it, flushed with its
// folder's entry). An error number on failure, 0 on success.
int write_go_on_note(const std::filesystem::path& note_path);

class LogNote {
 public:
  // The note of the store at `db_path`, opened for its records; null when it cannot be opened
  // (the store then runs without them, as one whose note is empty).
  static std::unique_ptr<LogNote> open(const std::filesystem::path& db_path);
  ~LogNote();
  LogNote(const LogNote&) = delete;
  LogNote& operator=(const LogNote&) = delete;

  // A transaction ended with `frames` frames in the log.
  void committed(int frames);
  // A checkpoint copied `copied` of the log's `logged` frames into the main file.
  void checkpointed(int logged, int copied);

 private:
  LogNote(int note_fd, std::filesystem::path log_path, LogReach last);
  std::optional<LogSalts> current_salts();
  void write(const LogReach& reach, bool flush);

  int note_fd_;
  int log_fd_ = -1;  // opened at the first transaction: the log may not exist before
  std::filesystem::path log_path_;
  LogReach last_;
};

// The empty record a new note starts with (so later records only overwrite its bytes).
bool write_empty_log_reach(int note_fd);
// True when the note's bytes are the go-on mark.
bool note_is_go_on(int note_fd);

}  // namespace zelkor
