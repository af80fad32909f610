#include "storage/log_note.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "storage/private_files.h"
#include "storage/store_check.h"

namespace zelkor {
namespace {

// A record: its mark, the log's salts, its frames, how many of them the main file holds, and a
// check over the twenty bytes before it, so that a bit flipped in the note (one that would lower
// its count of frames below what a cut log still holds) reads as a damaged note, never as a
// smaller record. The records of the previous build carry no check and are read as they stand.
constexpr std::array<unsigned char, 4> kMark = {'Z', 'L', 'O', 'C'};
constexpr std::array<unsigned char, 4> kUncheckedMark = {'Z', 'L', 'O', 'G'};
constexpr std::array<unsigned char, 4> kGoOnMark = {'Z', 'G', 'O', 'N'};
constexpr std::size_t kUncheckedBytes = 20;
constexpr std::size_t kRecordBytes = 24;
using Record = std::array<unsigned char, kRecordBytes>;

void put(unsigned char* out, std::uint32_t value) {
  out[0] = static_cast<unsigned char>(value >> 24);
  out[1] = static_cast<unsigned char>(value >> 16);
  out[2] = static_cast<unsigned char>(value >> 8);
  out[3] = static_cast<unsigned char>(value);
}

std::uint32_t get(const unsigned char* in) {
  return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) | (std::uint32_t{in[2]} << 8) |
         std::uint32_t{in[3]};
}

// CRC-32 (the polynomial of zip and PNG) of `size` bytes: every single and double bit flip in a
// record changes it.
std::uint32_t crc32_of(const unsigned char* bytes, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

Record sealed(Record record) {
  put(record.data() + kUncheckedBytes, crc32_of(record.data(), kUncheckedBytes));
  return record;
}

Record encode(const LogReach& reach) {
  Record record{};
  std::copy(kMark.begin(), kMark.end(), record.begin());
  put(record.data() + 4, reach.salts.first);
  put(record.data() + 8, reach.salts.second);
  put(record.data() + 12, reach.frames);
  put(record.data() + 16, reach.settled);
  return sealed(record);
}

bool write_record(int fd, const Record& record, std::size_t size = kRecordBytes) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, record.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The note's bytes: a record of this build (24 bytes) or of the previous one (20, the rest left
// zero, `unchecked` set); none for a note of another size or one that cannot be read.
std::optional<Record> read_bytes(int fd, bool* unchecked = nullptr) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  const auto size = static_cast<std::size_t>(st.st_size);
  if (st.st_size < 0 || (size != kRecordBytes && size != kUncheckedBytes)) return std::nullopt;
  Record record{};
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, record.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  if (unchecked != nullptr) *unchecked = size == kUncheckedBytes;
  return record;
}

bool marked(const Record& record, const std::array<unsigned char, 4>& mark) {
  return std::equal(mark.begin(), mark.end(), record.begin());
}

std::optional<LogReach> read_record(int fd) {
  bool older = false;
  const std::optional<Record> bytes = read_bytes(fd, &older);
  if (!bytes) return std::nullopt;
  const Record& record = *bytes;
  const bool sound =
      older ? marked(record, kUncheckedMark) : marked(record, kMark) && sealed(record) == record;
  if (!sound) return std::nullopt;
  return LogReach{{get(record.data() + 4), get(record.data() + 8)},
                  get(record.data() + 12),
                  get(record.data() + 16)};
}

std::filesystem::path log_path_of(const std::filesystem::path& db_path) {
  std::filesystem::path log = db_path;
  log += "-wal";
  return log;
}

}  // namespace

std::optional<LogReach> read_log_reach(const std::filesystem::path& note_path) {
  const int fd = ::open(note_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  auto reach = read_record(fd);
  ::close(fd);
  return reach;
}

NoteFound read_open_note(const std::filesystem::path& note_path) {
  struct stat st {};
  if (::lstat(note_path.c_str(), &st) != 0) {
    return {errno == ENOENT ? NoteFound::Kind::absent : NoteFound::Kind::unreadable, {}};
  }
  // Only a regular file is opened: a pipe would hold the open.
  if (!S_ISREG(st.st_mode)) return {NoteFound::Kind::unreadable, {}};
  const int fd = ::open(note_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {NoteFound::Kind::unreadable, {}};
  NoteFound found{NoteFound::Kind::unreadable, {}};
  if (st.st_size == 0) {
    found.kind = NoteFound::Kind::empty;
  } else if (st.st_size == static_cast<off_t>(kRecordBytes) ||
             st.st_size == static_cast<off_t>(kUncheckedBytes)) {
    if (note_is_go_on(fd)) {
      found.kind = NoteFound::Kind::go_on;
    } else if (const std::optional<LogReach> reach = read_record(fd)) {
      found = {NoteFound::Kind::record, *reach};
    }
  }
  ::close(fd);
  return found;
}

bool log_falls_short(const LogReach& reach, const LogScan& scan) {
  if (reach.frames == 0) return false;
  // Replaying the same use of the log, the engine must reach the last transaction recorded.
  if (scan.salts == reach.salts) return scan.committed < reach.frames;
  // A log it replays nothing of, or one begun again (the transaction that began it ended
  // before its record was written), loses nothing once the main file holds what was recorded;
  // the log is begun again with its first salt one higher.
  if (reach.settled < reach.frames) return true;
  return scan.salts && scan.committed > 0 && scan.salts->first != reach.salts.first + 1;
}

bool write_empty_log_reach(int note_fd) { return write_record(note_fd, encode(LogReach{})); }

bool note_is_go_on(int note_fd) {
  const std::optional<Record> bytes = read_bytes(note_fd);
  return bytes && marked(*bytes, kGoOnMark);
}

int write_go_on_note(const std::filesystem::path& note_path) {
  std::filesystem::path fresh = note_path;
  fresh += ".new";
  (void)::unlink(fresh.c_str());
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  Record record{};
  std::copy(kGoOnMark.begin(), kGoOnMark.end(), record.begin());
  int error = 0;
  // The mark keeps the form it has always had: a note of its own size and mark.
  if (!write_record(fd, record, kUncheckedBytes) || ::fsync(fd) != 0)
    error = errno != 0 ? errno : EIO;
  ::close(fd);
  // A note that is a folder (empty) gives its place; one holding files stays and fails.
  if (error == 0 && ::rename(fresh.c_str(), note_path.c_str()) != 0) {
    if ((errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST) &&
        ::rmdir(note_path.c_str()) == 0 && ::rename(fresh.c_str(), note_path.c_str()) == 0) {
      error = 0;
    } else {
      error = errno;
    }
  }
  if (error != 0) {
    (void)::unlink(fresh.c_str());
    return error;
  }
  if (std::error_code flushed = flush_folder(note_path.parent_path())) return flushed.value();
  return 0;
}

std::unique_ptr<LogNote> LogNote::open(const std::filesystem::path& db_path) {
  const int fd = ::open(open_note_path(db_path).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  // A note left by a stop the register did not finish keeps its record until the first
  // transaction writes the next one.
  const LogReach last = read_record(fd).value_or(LogReach{});
  return std::unique_ptr<LogNote>(new LogNote(fd, log_path_of(db_path), last));
}

LogNote::LogNote(int note_fd, std::filesystem::path log_path, LogReach last)
    : note_fd_(note_fd), log_path_(std::move(log_path)), last_(last) {}

LogNote::~LogNote() {
  if (log_fd_ >= 0) ::close(log_fd_);
  ::close(note_fd_);
}

std::optional<LogSalts> LogNote::current_salts() {
  if (log_fd_ < 0) log_fd_ = ::open(log_path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (log_fd_ < 0) return std::nullopt;
  return read_log_salts(log_fd_);
}

void LogNote::committed(int frames) {
  const std::optional<LogSalts> salts = current_salts();
  if (!salts || frames <= 0) return;
  LogReach reach{*salts, static_cast<std::uint32_t>(frames), 0};
  // Within one use of the log the frames a checkpoint copied stay copied.
  if (reach.salts == last_.salts) reach.settled = std::min(last_.settled, reach.frames);
  write(reach, false);
}

void LogNote::checkpointed(int logged, int copied) {
  // A checkpoint held up part way (a reader of older pages) leaves the record as it was.
  if (logged < 0 || copied < logged) return;
  const std::optional<LogSalts> salts = current_salts();
  LogReach reach;
  if (salts && logged > 0) {
    reach = {*salts, static_cast<std::uint32_t>(logged), static_cast<std::uint32_t>(logged)};
  }
  write(reach, true);
}

void LogNote::write(const LogReach& reach, bool flush) {
  if (reach == last_) return;
  // A record that cannot be written leaves the older one, which claims less of the log.
  if (!write_record(note_fd_, encode(reach))) return;
  if (flush) (void)::fdatasync(note_fd_);
  last_ = reach;
}

}  // namespace zelkor
