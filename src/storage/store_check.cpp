#include "storage/store_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "storage/log_note.h"
#include "storage/private_files.h"
#include "storage/statement.h"
#include "storage/storage_texts.h"

namespace zelkor {
namespace {

// The size of a regular file, or absent when nothing readable is there.
std::optional<std::uintmax_t> size_found(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uintmax_t>(st.st_size);
}

std::filesystem::path companion(const std::filesystem::path& db_path, const char* suffix) {
  std::filesystem::path path = db_path;
  path += suffix;
  return path;
}

std::optional<std::string> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Renames the log to the first free "pos.sqlite3-wal-damaged-<n>", never over another file.
std::error_code set_log_aside(const std::filesystem::path& db_path) {
  const std::filesystem::path log = companion(db_path, "-wal");
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path aside =
        companion(db_path, ("-wal-damaged-" + std::to_string(n)).c_str());
    if (::link(log.c_str(), aside.c_str()) == 0) {
      if (::unlink(log.c_str()) != 0) return {errno, std::generic_category()};
      return {};
    }
    if (errno != EEXIST) return {errno, std::generic_category()};
  }
  return std::make_error_code(std::errc::file_exists);
}

AppError note_failure(std::error_code error) {
  return AppError::storage(std::string(kStoreOpenNoteFailedText) +
                           std::string(file_failure_reason(error)) + ".")
      .with_detail(error.message());
}

}  // namespace

std::filesystem::path open_note_path(const std::filesystem::path& db_path) {
  return companion(db_path, "-open");
}

Result<void> note_store_open(const std::filesystem::path& db_path, bool begin_again) {
  const std::filesystem::path note = open_note_path(db_path);
  int fd =
      ::open(note.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
  if (fd < 0) {
    if (errno != EEXIST) return fail(note_failure({errno, std::generic_category()}));
    // Left by a stop the register did not finish: it stands as it is, unless the main file
    // holds everything since; a go-on mark always begins again.
    fd = ::open(note.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return fail(note_failure({errno, std::generic_category()}));
    const bool go_on = note_is_go_on(fd);
    if (!begin_again && !go_on) {
      ::close(fd);
      return {};
    }
  }
  std::error_code error;
  // The log's record starts empty: nothing is in the log yet that the main file does not hold.
  if (!write_empty_log_reach(fd) || ::fsync(fd) != 0) error = {errno, std::generic_category()};
  ::close(fd);
  if (!error) error = flush_folder(db_path.parent_path());
  if (error) return fail(note_failure(error));
  return {};
}

void note_store_closed(const std::filesystem::path& db_path) {
  if (::unlink(open_note_path(db_path).c_str()) == 0) (void)flush_folder(db_path.parent_path());
}

LogVerdict store_log_verdict(const std::filesystem::path& db_path,
                             const std::optional<MainLogRecord>& main) {
  const std::optional<std::uintmax_t> main_size = size_found(db_path);
  if (!main_size || *main_size < kStoreHeaderBytes) return LogVerdict::sound;
  const NoteFound note = read_open_note(open_note_path(db_path));
  const std::filesystem::path log = companion(db_path, "-wal");
  struct stat st {};
  const bool log_there = ::lstat(log.c_str(), &st) == 0;
  std::uint32_t enough = 1;
  if (note.kind == NoteFound::Kind::record) enough = std::max(enough, note.reach.frames);
  if (main) enough = std::max(enough, main->frames);
  const LogScan scan = log_there ? scan_log(log, enough) : LogScan{};
  const bool replays = scan.salts && scan.committed > 0;
  // The first use of a new log file (random salts) that this start's note names: the work of a
  // start stopped before its first checkpoint reached the main file.
  // (Or any use the note names while the main file names none yet: a start stopped between
  // its record's two writes.)
  const bool named_new_log = note.kind == NoteFound::Kind::record && note.reach.frames > 0 &&
                             scan.salts == note.reach.salts &&
                             (scan.sequence == 0 || (main && main->salts == LogSalts{})) &&
                             scan.committed >= note.reach.frames;

  if (note.kind == NoteFound::Kind::go_on) {
    // The cashier chose the main file, with a log kept only when it follows the main file.
    if (!replays || !main || log_follows_main(*main, scan)) return LogVerdict::sound;
    return LogVerdict::older;
  }
  if (main && main->closed) {
    if (!replays || log_follows_main(*main, scan) || named_new_log) return LogVerdict::sound;
    return LogVerdict::older;
  }
  if (main) {
    if (replays && !log_follows_main(*main, scan) && !named_new_log) return LogVerdict::older;
    // Left open, the store's note alone tells how far the log reached: one that is gone, empty,
    // cut or of no record vouches for nothing.
    if (note.kind != NoteFound::Kind::record) {
      return log_there ? LogVerdict::note_damaged : LogVerdict::lost;
    }
    if (!log_there) return LogVerdict::lost;
    return log_falls_short(note.reach, scan) ? LogVerdict::damaged : LogVerdict::sound;
  }
  // A store of an older build: the note alone says whether the store was left open; an empty
  // one (that build's own) is the empty record.
  if (note.kind == NoteFound::Kind::absent) return LogVerdict::sound;
  if (note.kind == NoteFound::Kind::unreadable) return LogVerdict::note_damaged;
  if (!log_there) return LogVerdict::lost;
  return log_falls_short(note.reach, scan) ? LogVerdict::damaged : LogVerdict::sound;
}

namespace {

std::string_view verdict_status(LogVerdict verdict) {
  switch (verdict) {
    case LogVerdict::sound:
      break;
    case LogVerdict::lost:
      return kStoreLogLostText;
    case LogVerdict::damaged:
      return kStoreLogDamagedText;
    case LogVerdict::older:
      return kStoreLogOlderText;
    case LogVerdict::note_damaged:
      return kStoreNoteDamagedText;
  }
  return {};
}

}  // namespace

Result<void> check_store_log(const std::filesystem::path& db_path,
                             const std::optional<MainLogRecord>& main) {
  const LogVerdict verdict = store_log_verdict(db_path, main);
  if (verdict == LogVerdict::sound) return {};
  return fail(store_damaged_error(db_path, verdict_status(verdict)));
}

std::optional<LogVerdict> refused_log_verdict(const std::filesystem::path& db_path,
                                              const AppError& refusal) {
  for (LogVerdict verdict :
       {LogVerdict::lost, LogVerdict::damaged, LogVerdict::older, LogVerdict::note_damaged}) {
    if (refusal.payload() == store_damaged_error(db_path, verdict_status(verdict)).payload()) {
      return verdict;
    }
  }
  return std::nullopt;
}

Result<void> go_on_without_lost_log(const std::filesystem::path& db_path,
                                    std::optional<LogVerdict> refusal) {
  if (!refusal || read_open_note(open_note_path(db_path)).kind == NoteFound::Kind::go_on) {
    return fail(AppError::validation(std::string(kStoreLogNotLostText)));
  }
  // A damaged or older log is kept under a name of its own: the engine would replay what is left
  // of it over the main file, and the cashier chose what the main file holds.
  struct stat st {};
  if (*refusal != LogVerdict::note_damaged &&
      ::lstat(companion(db_path, "-wal").c_str(), &st) == 0) {
    if (std::error_code error = set_log_aside(db_path)) return fail(note_failure(error));
  }
  if (const int error = write_go_on_note(open_note_path(db_path)); error != 0) {
    return fail(note_failure({error, std::generic_category()}));
  }
  return {};
}

AppError store_damaged_error(const std::filesystem::path& db_path, std::string_view status) {
  const std::filesystem::path folder =
      db_path.has_parent_path() ? db_path.parent_path() : std::filesystem::path(".");
  std::string text(kStoreDamagedLead);
  // The path reads left to right inside the right-to-left sentence (isolated, U+2066 .. U+2069).
  text += "\u2066";
  text += folder.string();
  text += "\u2069";
  text += kStoreDamagedMiddle;
  text += status;
  text += kStoreDamagedAdvice;
  return AppError::storage_told(std::move(text));
}

Result<void> check_store_files(const std::filesystem::path& db_path,
                               const std::filesystem::path& key_path) {
  const std::optional<std::uintmax_t> main = size_found(db_path);
  if (main && *main >= kStoreHeaderBytes) return {};
  if (main && *main > 0) return fail(store_damaged_error(db_path, kStoreMainShortText));

  // No main file, or an empty one (a first start makes it empty before the engine writes it).
  const std::optional<std::uintmax_t> log = size_found(companion(db_path, "-wal"));
  const bool key_found = size_found(key_path).has_value();
  if (key_found || (log && *log > 0)) {
    return fail(store_damaged_error(db_path, kStoreMainMissingText));
  }
  return {};
}

Result<void> check_store_pages(Connection& conn, const std::filesystem::path& db_path) {
  // The first fault is enough to refuse; a sound store answers a single "ok".
  auto verdict = [&]() -> DbResult<std::string> {
    Statement check = ZELKOR_TRY(Statement::prepare(conn, "PRAGMA quick_check(1)"));
    if (!ZELKOR_TRY(check.step())) return fail(DbError{"quick_check gave no answer"});
    return check.text(0);
  }();
  if (verdict && *verdict == "ok") return {};
  std::string detail = verdict ? *verdict : verdict.error().message;
  return fail(store_damaged_error(db_path, kStoreCheckFailedText).with_detail(std::move(detail)));
}

CompanionFiles CompanionFiles::capture(const std::filesystem::path& db_path, bool with_log_bytes) {
  CompanionFiles found;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    Found file{companion(db_path, suffix), false, std::nullopt};
    file.there = size_found(file.path).has_value();
    // The shared-memory index is rebuilt by any open; its bytes are kept to be put back. The log
    // and the journal are only read by a check, never written, so their presence is enough,
    // unless the start writes the log's header before the check.
    const std::string_view kind(suffix);
    if (file.there && (kind == "-shm" || (with_log_bytes && kind == "-wal"))) {
      file.bytes = read_bytes(file.path);
    }
    found.files_.push_back(std::move(file));
  }
  return found;
}

void CompanionFiles::restore() const {
  for (const Found& file : files_) {
    std::error_code ignored;
    if (!file.there) {
      std::filesystem::remove(file.path, ignored);
    } else if (file.bytes && read_bytes(file.path) != file.bytes) {
      std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
      out << *file.bytes;
    }
  }
}

}  // namespace zelkor
