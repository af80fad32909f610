#include "storage/store_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

Result<void> note_store_open(const std::filesystem::path& db_path) {
  const std::filesystem::path note = open_note_path(db_path);
  const int fd =
      ::open(note.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
  if (fd < 0) {
    // Left by a stop the register did not finish: it stands as it is.
    if (errno == EEXIST) return {};
    return fail(note_failure({errno, std::generic_category()}));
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

bool store_log_lost(const std::filesystem::path& db_path) {
  const std::optional<std::uintmax_t> main = size_found(db_path);
  return main && *main >= kStoreHeaderBytes && size_found(open_note_path(db_path)) &&
         !size_found(companion(db_path, "-wal"));
}

bool store_log_damaged(const std::filesystem::path& db_path) {
  const std::optional<std::uintmax_t> main = size_found(db_path);
  return main && *main >= kStoreHeaderBytes && size_found(companion(db_path, "-wal")) &&
         log_falls_short(db_path);
}

Result<void> go_on_without_lost_log(const std::filesystem::path& db_path) {
  const bool damaged = store_log_damaged(db_path);
  if (!damaged && !store_log_lost(db_path)) {
    return fail(AppError::validation(std::string(kStoreLogNotLostText)));
  }
  // A damaged log is kept under a name of its own: the engine would replay what is left of it
  // over the main file, and the cashier chose what the main file holds.
  if (damaged) {
    if (std::error_code error = set_log_aside(db_path)) return fail(note_failure(error));
  }
  if (::unlink(open_note_path(db_path).c_str()) != 0) {
    return fail(note_failure({errno, std::generic_category()}));
  }
  if (std::error_code error = flush_folder(db_path.parent_path())) {
    return fail(note_failure(error));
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
  if (main && *main >= kStoreHeaderBytes) {
    if (store_log_lost(db_path)) return fail(store_damaged_error(db_path, kStoreLogLostText));
    if (store_log_damaged(db_path)) {
      return fail(store_damaged_error(db_path, kStoreLogDamagedText));
    }
    return {};
  }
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

CompanionFiles CompanionFiles::capture(const std::filesystem::path& db_path) {
  CompanionFiles found;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    Found file{companion(db_path, suffix), false, std::nullopt};
    file.there = size_found(file.path).has_value();
    // The shared-memory index is rebuilt by any open; its bytes are kept to be put back. The log
    // and the journal are only read by a check, never written, so their presence is enough.
    if (file.there && std::string_view(suffix) == "-shm") file.index_bytes = read_bytes(file.path);
    found.files_.push_back(std::move(file));
  }
  return found;
}

void CompanionFiles::restore() const {
  for (const Found& file : files_) {
    std::error_code ignored;
    if (!file.there) {
      std::filesystem::remove(file.path, ignored);
    } else if (file.index_bytes && read_bytes(file.path) != file.index_bytes) {
      std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
      out << *file.index_bytes;
    }
  }
}

}  // namespace zelkor
