#include "storage/backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "storage/connection.h"
#include "storage/db_error.h"
#include "storage/private_files.h"
#include "storage/report_queries.h"
#include "storage/session_store.h"
#include "storage/statement.h"
#include "storage/storage_texts.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

// The folder as the file system knows it (exact bytes) and whether it is a default.
struct ResolvedFolder {
  std::filesystem::path folder;
  bool is_default = false;
};

// A path written as text: bytes that do not form UTF-8 characters become U+FFFD.
std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

// A folder or file of the backups that could not be made: the store itself is fine, so the
// text names that folder or file and why, whole; the system's words are the detail.
AppError not_made(std::string_view what, std::error_code error) {
  std::string text(what);
  text += file_failure_reason(error);
  text += ".";
  return AppError::storage_told(std::move(text)).with_detail(error.message());
}

// A backup failure told whole (see not_made).
AppError backup_failure(std::string_view text) { return AppError::storage_told(std::string(text)); }

Result<ResolvedFolder> resolve_folder(Storage& storage, const KnownFolders& folders) {
  const std::optional<std::string> stored = ZELKOR_TRY(get_meta(storage, kBackupDirectoryMetaKey));
  if (stored) {
    const std::string chosen = trimmed(*stored);
    if (!chosen.empty() && std::filesystem::path(chosen).is_absolute()) {
      return ResolvedFolder{chosen, false};
    }
  }
  return ResolvedFolder{default_backup_folder(storage.path(), folders), true};
}

// New folders are owner-only; an existing default folder is the store's own and is narrowed
// too, while an existing folder the cashier chose keeps its mode (the copies in it are 0600).
Result<void> create_folder(const ResolvedFolder& resolved) {
  const FolderClaim claim = resolved.is_default ? FolderClaim::own : FolderClaim::borrowed;
  if (std::error_code error = make_private_folder(resolved.folder, claim)) {
    return fail(not_made(kBackupFolderFailedText, error));
  }
  return {};
}

// True when anything at all is at the path (a dangling link included).
bool something_at(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Gives a copy that did not pass its check the name "<name>.failed", or "<name>.failed.1", ...
// when that is taken, never over another file. Reports whether it moved.
bool set_aside_failed_copy(const std::filesystem::path& partial,
                           const std::filesystem::path& copy) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path target = copy;
    target += kFailedBackupSuffix;
    if (attempt > 0) target += "." + std::to_string(attempt);
    if (::link(partial.c_str(), target.c_str()) == 0) {
      ::unlink(partial.c_str());
      return true;
    }
    if (errno != EEXIST) break;
  }
  return false;
}

// The engine's files beside a copy (a rollback journal, or a log and its index while the copy
// was opened to be marked closed).
void remove_with_companions(const std::filesystem::path& file) {
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    std::filesystem::path path = file;
    path += suffix;
    std::filesystem::remove(path, ignored);
  }
}

// A copy holds no log: its own record of the log says it was closed, so a copy put in the data
// folder in place of a lost store opens.
Result<void> mark_copy_closed(const std::filesystem::path& copy, const DatabaseKey& key) {
  Connection conn = ZELKOR_TRY(to_result(Connection::open(copy.string(), SQLITE_OPEN_READWRITE)));
  std::string key_statement = key_pragma(key);
  DbResult<void> keyed = conn.exec(key_statement);
  wipe_secret(key_statement.data(), key_statement.size());
  ZELKOR_TRY_VOID(to_result(std::move(keyed)));
  Statement table = ZELKOR_TRY(to_result(Statement::prepare(
      conn,
      "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name = 'store_log_state'")));
  if (ZELKOR_TRY(to_result(query_count(table))) == 0) return {};
  return to_result(conn.exec("UPDATE store_log_state SET closed = 1"));
}

// Flushes a whole copy to the disk before it takes its name.
std::error_code flush_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {errno, std::generic_category()};
  std::error_code error;
  if (::fsync(fd) != 0) error = {errno, std::generic_category()};
  ::close(fd);
  return error;
}

std::string stored_time_as_file_name(const std::string& time_text) {
  return "pos-" + time_in_file_name(time_text) + ".sqlite3";
}

// Makes and removes one empty file in the folder: a folder that takes no file (a folder of the
// system such as /proc/self, a read-only one) is refused when it is chosen, not at the next
// backup.
std::error_code try_making_a_file(const std::filesystem::path& folder) {
  // The engine opens no file whose path is longer than its own limit: a copy's path, with the
  // suffix of the engine's journal beside it, must fit.
  const std::string longest_copy =
      (folder / stored_time_as_file_name("0000-00-00T00:00:00.000Z")).string() + "-journal";
  const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (vfs != nullptr && longest_copy.size() >= static_cast<std::size_t>(vfs->mxPathname)) {
    return std::make_error_code(std::errc::filename_too_long);
  }
  const std::filesystem::path probe =
      folder / (".zelkor-pos-folder-check-" + std::to_string(::getpid()));
  const int fd =
      ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
  if (fd < 0) return {errno, std::generic_category()};
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

// A folder the cashier chose that takes no file: the reason and the system's words.
AppError refused_folder(std::error_code error) {
  std::string text(kBackupFolderNotWritableText);
  text += file_failure_reason(error);
  text += ".";
  return AppError::validation(std::move(text)).with_detail(error.message());
}

// True when `folder` is the data folder holding the store at `db_path`, or inside it (a link to
// either counts).
bool inside_data_folder(const std::filesystem::path& folder, const std::filesystem::path& db_path) {
  std::error_code error;
  const std::filesystem::path data =
      std::filesystem::weakly_canonical(std::filesystem::absolute(db_path).parent_path(), error);
  if (error) return false;
  std::filesystem::path chosen = std::filesystem::weakly_canonical(folder, error);
  if (error) return false;
  for (; !chosen.empty(); chosen = chosen.parent_path()) {
    if (chosen == data) return true;
    if (chosen == chosen.parent_path()) break;
  }
  return false;
}

Result<void> vacuum_into(Storage& storage, const std::filesystem::path& target) {
  // An absolute path, so the engine can never read it as a "file:" URI or relative to some
  // other folder; bound as a parameter, never spliced into the statement.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(target, error);
  if (error) absolute = target;
  DbResult<void> copied = storage.with_connection([&](Connection& conn) -> DbResult<void> {
    Statement statement = ZELKOR_TRY(Statement::prepare(conn, "VACUUM INTO ?1"));
    statement.bind(1, absolute.string());
    return statement.run();
  });
  return to_result(std::move(copied));
}

}  // namespace

Result<BackupCheck> check_backup_file(const std::filesystem::path& copy, const DatabaseKey& key) {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::status(copy, error)) || error) {
    return fail(backup_failure(kBackupFileMissingText));
  }
  Connection conn = ZELKOR_TRY(to_result(Connection::open(copy.string(), SQLITE_OPEN_READONLY)));

  std::string key_statement = key_pragma(key);
  DbResult<void> keyed = conn.exec(key_statement);
  wipe_secret(key_statement.data(), key_statement.size());
  ZELKOR_TRY_VOID(to_result(std::move(keyed)));

  auto read = [&conn]() -> DbResult<BackupCheck> {
    BackupCheck check;
    Statement integrity = ZELKOR_TRY(Statement::prepare(conn, "PRAGMA integrity_check"));
    if (ZELKOR_TRY(integrity.step())) check.integrity = ZELKOR_TRY(integrity.text(0));

    // The copy's schema version is read to prove the meta table answers; its value is unused.
    Statement version =
        ZELKOR_TRY(Statement::prepare(conn, "SELECT value FROM meta WHERE key = 'schema_version'"));
    ZELKOR_TRY_VOID(version.step());

    check.documents = ZELKOR_TRY(count_local_documents(conn));
    check.pending = ZELKOR_TRY(count_open_outbox(conn));
    return check;
  };
  return to_result(read());
}

std::string time_in_file_name(std::string time_text) {
  for (char& c : time_text) {
    if (c == ':') c = '-';
  }
  return time_text;
}

std::filesystem::path default_backup_folder(const std::filesystem::path& db_path,
                                            const KnownFolders& folders) {
  if (std::optional<std::filesystem::path> documents = folders.documents()) {
    return *documents / kDefaultBackupFolderName;
  }
  // Never inside the data folder: that is the folder a refused store's card tells a technician
  // to keep as it is, and the copies must outlive whatever happens to it.
  if (const std::filesystem::path home = folders.home(); home.is_absolute()) {
    return home / kDefaultBackupFolderName;
  }
  const std::filesystem::path data_folder = std::filesystem::absolute(db_path).parent_path();
  return data_folder.parent_path() / kDefaultBackupFolderName;
}

Result<BackupDirectory> resolve_backup_directory(Storage& storage, const KnownFolders& folders) {
  const ResolvedFolder resolved = ZELKOR_TRY(resolve_folder(storage, folders));
  return BackupDirectory{path_text(resolved.folder), resolved.is_default};
}

Result<BackupInfo> backup_database(Storage& storage, const KnownFolders& folders,
                                   const BackupChecker& check) {
  const ResolvedFolder resolved = ZELKOR_TRY(resolve_folder(storage, folders));
  const std::filesystem::path& folder = resolved.folder;
  // Checked at every backup, not only when chosen: the folder, or one on its path, may since
  // have been replaced by a link into the data folder.
  if (inside_data_folder(folder, storage.path())) {
    return fail(AppError::validation(std::string(kBackupFolderInDataText)));
  }
  ZELKOR_TRY_VOID(create_folder(resolved));

  const std::string now = format_stored_time(storage.clock().wall_now());
  if (now.empty()) return fail(AppError::internal(std::string(kBackupTimeInvalidText)));
  const std::string file_name = stored_time_as_file_name(now);
  const std::filesystem::path copy = folder / file_name;
  if (something_at(copy)) return fail(backup_failure(kBackupDuplicateText));
  std::filesystem::path partial = copy;
  partial += kPartialBackupSuffix;
  // The copy's file is made empty and owner-only before the engine writes into it (it keeps
  // the mode of a file it finds), and only where nothing is yet: never over another file.
  if (std::error_code made = create_private_file(partial, true)) {
    if (made == std::errc::file_exists) return fail(backup_failure(kBackupDuplicateText));
    return fail(not_made(kBackupFileFailedText, made));
  }

  if (Result<void> copied = vacuum_into(storage, partial); !copied) {
    // Part of a copy is no backup: it goes, with the engine's files beside it.
    remove_with_companions(partial);
    return fail(copied.error());
  }
  if (Result<void> marked = mark_copy_closed(partial, storage.key()); !marked) {
    remove_with_companions(partial);
    return fail(marked.error());
  }

  Result<BackupCheck> checked = check(partial, storage.key());
  if (!checked) {
    set_aside_failed_copy(partial, copy);
    return fail(checked.error());
  }
  if (checked->integrity != "ok") {
    set_aside_failed_copy(partial, copy);
    return fail(backup_failure(kBackupCheckFailedText));
  }

  // Whole and checked: flushed, then it takes its name (never over another file).
  std::error_code named = flush_file(partial);
  if (!named && ::link(partial.c_str(), copy.c_str()) != 0) {
    named = {errno, std::generic_category()};
  }
  if (named) {
    remove_with_companions(partial);
    if (named == std::errc::file_exists) return fail(backup_failure(kBackupDuplicateText));
    return fail(not_made(kBackupFileFailedText, named));
  }
  ::unlink(partial.c_str());
  (void)flush_folder(folder);

  const std::optional<DeviceSession> session = ZELKOR_TRY(load_device_session(storage));
  if (session) {
    nlohmann::json payload = nlohmann::json::object();
    payload["documents"] = checked->documents;
    payload["file"] = file_name;
    payload["pending"] = checked->pending;
    ZELKOR_TRY_VOID(insert_audit(storage, session->business_id, session->user_id, "backup_created",
                                 std::move(payload)));
  }
  return BackupInfo{file_name, checked->documents, checked->pending, checked->integrity,
                    path_text(folder)};
}

void remove_partial_backups(Storage& storage, const KnownFolders& folders) {
  const Result<ResolvedFolder> resolved = resolve_folder(storage, folders);
  if (!resolved) return;
  std::error_code error;
  std::filesystem::directory_iterator entries(resolved->folder, error);
  if (error) return;
  const std::string partial_tail = std::string(".sqlite3") + std::string(kPartialBackupSuffix);
  std::vector<std::filesystem::path> found;
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("pos-", 0) != 0) continue;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
      const std::string tail = partial_tail + suffix;
      if (name.size() > tail.size() &&
          name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
        found.push_back(entry.path());
        break;
      }
    }
  }
  for (const std::filesystem::path& path : found) std::filesystem::remove(path, error);
}

Result<BackupDirectory> change_backup_directory(Storage& storage, std::string_view directory) {
  const std::string_view chosen_view = trim_white_space(directory);
  if (chosen_view.empty()) return fail(AppError::validation(std::string(kBackupFolderEmptyText)));
  switch (typed_text_fault(chosen_view, kBackupFolderMaxChars, false)) {
    case TypedTextFault::none:
      break;
    case TypedTextFault::too_long:
      return fail(AppError::validation(std::string(kBackupFolderTooLongText)));
    case TypedTextFault::control_character:
      return fail(AppError::validation(std::string(kBackupFolderControlText)));
  }
  const std::string chosen(chosen_view);
  const std::filesystem::path folder(chosen);
  if (!folder.is_absolute()) {
    return fail(AppError::validation(std::string(kBackupFolderRelativeText)));
  }
  // The data folder is the one a refused store's card tells a technician to keep as it is; the
  // copies must outlive whatever happens to it.
  if (inside_data_folder(folder, storage.path())) {
    return fail(AppError::validation(std::string(kBackupFolderInDataText)));
  }
  std::error_code error = make_private_folder(folder, FolderClaim::borrowed);
  std::error_code probe;
  const bool is_folder = std::filesystem::is_directory(folder, probe);
  if (!is_folder && something_at(folder)) return fail(backup_failure(kBackupFolderNotFolderText));
  if (error) return fail(not_made(kBackupFolderFailedText, error));
  if (!is_folder) return fail(backup_failure(kBackupFolderNotFolderText));
  if (std::error_code unwritable = try_making_a_file(folder)) {
    return fail(refused_folder(unwritable));
  }
  ZELKOR_TRY_VOID(set_meta(storage, kBackupDirectoryMetaKey, chosen));
  return BackupDirectory{chosen, false};
}

Result<void> show_backup_folder(Storage& storage, const KnownFolders& folders,
                                FolderOpener& opener) {
  const ResolvedFolder resolved = ZELKOR_TRY(resolve_folder(storage, folders));
  ZELKOR_TRY_VOID(create_folder(resolved));
  return open_folder_in_explorer(resolved.folder, opener);
}

Result<void> open_folder_in_explorer(const std::filesystem::path& folder, FolderOpener& opener) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return fail(AppError::validation(std::string(kBackupFolderUnavailableText)));
  }
  Expected<void, std::string> opened = opener.open_folder(folder);
  if (!opened) {
    return fail(AppError::internal(std::string(kBackupFolderOpenFailedText))
                    .with_detail(std::move(opened.error())));
  }
  return {};
}

Result<std::string> load_backup_exit_preference(Storage& storage) {
  const std::optional<std::string> stored =
      ZELKOR_TRY(get_meta(storage, kBackupExitPreferenceMetaKey));
  if (stored) {
    const std::string_view value = trim_white_space(*stored);
    if (value == "always" || value == "never") return std::string(value);
  }
  return std::string("ask");
}

Result<std::string> store_backup_exit_preference(Storage& storage, std::string_view preference) {
  const std::string value = trimmed(preference);
  if (value != "ask" && value != "always" && value != "never") {
    return fail(AppError::validation(std::string(kExitPreferenceInvalidText)));
  }
  ZELKOR_TRY_VOID(set_meta(storage, kBackupExitPreferenceMetaKey, value));
  return value;
}

}  // namespace zelkor
