// Local backups of the encrypted database: the backup folder (a chosen absolute folder, or a
// default under the user's Documents folder, or "backups" beside the database), the copy (one
// VACUUM INTO under the store's lock, into a new file that is never an existing one), its check
// on a read-only connection of its own with the same key, the "backup_created" audit row, the
// change of folder, showing the folder in the file manager and the exit preference.
// A copy is written under its name with the suffix ".partial" and takes the backup's name only
// once it is whole and checked, so a stop part way never leaves a partial copy under a backup's
// name; what such a stop left is removed at the next start (remove_partial_backups). A copy that
// does not pass its check never takes a backup's name: it gets the suffix ".failed" and the
// failure is reported.
// Free functions on the shared Storage; they take the store's lock only through its own
// statements (and for the copy itself); the check runs without it. Main thread (commands).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/app_error.h"
#include "platform/folder_opener.h"
#include "platform/known_folders.h"
#include "storage/database_key.h"
#include "storage/storage.h"

namespace zelkor {

// The folder backups go to; is_default is false only for the folder the cashier chose.
struct BackupDirectory {
  std::string path;
  bool is_default = false;
  bool operator==(const BackupDirectory&) const = default;
};

// What the check of a copy found: the first row of its integrity check, its local documents
// and its outbox rows not yet settled ("pending", "sending", "failed" or "conflict").
struct BackupCheck {
  std::string integrity;
  std::int64_t documents = 0;
  std::int64_t pending = 0;
};

// The answer of a backup that passed its check.
struct BackupInfo {
  std::string file_name;
  std::int64_t documents = 0;
  std::int64_t pending = 0;
  std::string integrity;  // always "ok"
  std::string directory;
};

inline constexpr std::string_view kBackupDirectoryMetaKey = "backup_directory";
inline constexpr std::string_view kBackupExitPreferenceMetaKey = "backup_exit_preference";
inline constexpr std::string_view kDefaultBackupFolderName = "Zelkor POS Backups";
// Added to the name of a copy that did not pass its check.
inline constexpr std::string_view kFailedBackupSuffix = ".failed";
// Added to the name of a copy until it is whole.
inline constexpr std::string_view kPartialBackupSuffix = ".partial";

// Checks a copy: it must exist; it is opened read-only on a connection of its own, keyed with
// the store's key, and its integrity, local documents and unsettled outbox rows are read.
Result<BackupCheck> check_backup_file(const std::filesystem::path& copy, const DatabaseKey& key);

using BackupChecker =
    std::function<Result<BackupCheck>(const std::filesystem::path&, const DatabaseKey&)>;

// A stored time text ("2026-12-15T08:04:34.248239112Z") as it stands in the name of a backup or a
// copy of the store's files: the colons, which some file systems refuse, become "-".
std::string time_in_file_name(std::string time_text);

// The default folder: "Zelkor POS Backups" in the user's Documents folder, or in the home folder
// when no Documents folder is known (beside the data folder when neither is), never inside the
// data folder. Creates nothing.
std::filesystem::path default_backup_folder(const std::filesystem::path& db_path,
                                            const KnownFolders& folders);

// The stored folder when it is an absolute path (trimmed), else the default. Creates nothing.
Result<BackupDirectory> resolve_backup_directory(Storage& storage, const KnownFolders& folders);

// Makes, checks and records one backup. `check` is the copy's check (tests replace it).
Result<BackupInfo> backup_database(Storage& storage, const KnownFolders& folders,
                                   const BackupChecker& check = check_backup_file);

// At start: removes from the backup folder what a stop in the middle of a backup left there (a
// copy still under its partial name, and the engine's files beside it). Nothing else is touched;
// a folder that cannot be read is left as it is.
void remove_partial_backups(Storage& storage, const KnownFolders& folders);

// The longest backup folder the cashier may enter, in characters.
inline constexpr std::size_t kBackupFolderMaxChars = 1024;

// Stores the folder the cashier entered (trimmed, absolute, at most kBackupFolderMaxChars
// characters without a control character, created when missing, and one a file can be made in,
// which a folder of the system such as /proc/self is not).
Result<BackupDirectory> change_backup_directory(Storage& storage, std::string_view directory);

// Resolves the folder, creates it when missing and shows it in the file manager.
Result<void> show_backup_folder(Storage& storage, const KnownFolders& folders,
                                FolderOpener& opener);
// Shows an existing folder in the file manager without waiting for it.
Result<void> open_folder_in_explorer(const std::filesystem::path& folder, FolderOpener& opener);

// "always" or "never" when stored exactly so (after trimming), else "ask".
Result<std::string> load_backup_exit_preference(Storage& storage);
// Stores "ask", "always" or "never" (trimmed, exact case) and answers it.
Result<std::string> store_backup_exit_preference(Storage& storage, std::string_view preference);

}  // namespace zelkor
