#include "storage/log_note.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "storage/store_check.h"

namespace zelkor {
namespace {

constexpr std::array<unsigned char, 4> kMark = {'Z', 'L', 'O', 'G'};
constexpr std::size_t kRecordBytes = 20;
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

Record encode(const LogReach& reach) {
  Record record{};
  std::copy(kMark.begin(), kMark.end(), record.begin());
  put(record.data() + 4, reach.salts.first);
  put(record.data() + 8, reach.salts.second);
  put(record.data() + 12, reach.frames);
  put(record.data() + 16, reach.settled);
  return record;
}

bool write_record(int fd, const Record& record) {
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t n =
        ::pwrite(fd, record.data() + done, record.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<LogReach> read_record(int fd) {
  Record record{};
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t n =
        ::pread(fd, record.data() + done, record.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  if (!std::equal(kMark.begin(), kMark.end(), record.begin())) return std::nullopt;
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

bool log_falls_short(const std::filesystem::path& db_path) {
  const std::optional<LogReach> reach = read_log_reach(open_note_path(db_path));
  if (!reach || reach->frames == 0) return false;
  const LogScan scan = scan_log(log_path_of(db_path), reach->frames);
  // Replaying the same use of the log, the engine must reach the last transaction recorded.
  if (scan.salts == reach->salts) return scan.committed < reach->frames;
  // A log it replays nothing of, or one begun again (the transaction that began it ended
  // before its record was written), loses nothing once the main file holds what was recorded.
  return reach->settled < reach->frames;
}

bool write_empty_log_reach(int note_fd) { return write_record(note_fd, encode(LogReach{})); }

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
