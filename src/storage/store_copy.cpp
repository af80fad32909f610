#include "storage/store_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "core/text.h"
#include "storage/backup.h"
#include "storage/private_files.h"
#include "storage/storage_texts.h"
#include "storage/store_check.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// Closes a descriptor when it goes.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

AppError copy_failure(std::error_code error) {
  std::string text(kStoreCopyFailedText);
  text += file_failure_reason(error);
  text += ".";
  return AppError::storage_told(std::move(text)).with_detail(error.message());
}

// The store's files, in the order they are copied.
std::vector<std::filesystem::path> store_files(const std::filesystem::path& db_path,
                                               const std::filesystem::path& key_path) {
  std::vector<std::filesystem::path> files{db_path};
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::filesystem::path companion = db_path;
    companion += suffix;
    files.push_back(std::move(companion));
  }
  files.push_back(open_note_path(db_path));
  files.push_back(key_path);
  // Logs set aside by an earlier going on ("pos.sqlite3-wal-damaged-<n>"), in name order.
  const std::string aside = db_path.filename().string() + "-wal-damaged-";
  std::vector<std::filesystem::path> kept;
  std::error_code error;
  const std::filesystem::path folder =
      db_path.has_parent_path() ? db_path.parent_path() : std::filesystem::path(".");
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with(aside)) kept.push_back(it->path());
  }
  std::sort(kept.begin(), kept.end());
  files.insert(files.end(), kept.begin(), kept.end());
  return files;
}

// Makes the copy's folder under a name not yet taken.
Result<std::filesystem::path> new_copy_folder(const std::filesystem::path& backup_folder,
                                              const Clock& clock) {
  // Whole seconds: the name stays short enough to be read and written down whole.
  const std::string stamp = format_stored_time(unix_seconds(clock.wall_now()), 0);
  if (stamp.empty()) return fail(AppError::internal(std::string(kBackupTimeInvalidText)));
  const std::string base = "pos-files-" + time_in_file_name(stamp);
  for (int attempt = 1; attempt <= 100; ++attempt) {
    std::filesystem::path folder = backup_folder / base;
    if (attempt > 1) folder += "." + std::to_string(attempt);
    if (::mkdir(folder.c_str(), kPrivateFolderMode) == 0) {
      // The umask may have narrowed it; it is set exactly.
      (void)::chmod(folder.c_str(), kPrivateFolderMode);
      return folder;
    }
    if (errno != EEXIST) return fail(copy_failure(last_error()));
  }
  return fail(copy_failure(std::make_error_code(std::errc::file_exists)));
}

// Copies one file as it is into `target` (made new, 0600, flushed). Absent (false) when the
// source is not there, or is no file of data (a folder, a pipe: opened without waiting on it).
Result<bool> copy_one_file(const std::filesystem::path& source,
                           const std::filesystem::path& target) {
  Descriptor in{::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
  if (in.fd < 0) {
    if (errno == ENOENT) return false;
    return fail(copy_failure(last_error()));
  }
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return fail(copy_failure(last_error()));
  if (!S_ISREG(st.st_mode)) return false;
  Descriptor out{::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        kPrivateFileMode)};
  if (out.fd < 0) return fail(copy_failure(last_error()));
  if (::fchmod(out.fd, kPrivateFileMode) != 0) return fail(copy_failure(last_error()));

  std::vector<char> buffer(1 << 20);
  off_t copied = 0;
  for (;;) {
    const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(copy_failure(last_error()));
    if (got == 0) break;
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(out.fd, buffer.data() + written, got - written);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return fail(copy_failure(last_error()));
      written += put;
    }
    copied += got;
  }
  // Nothing writes the store's files while it is refused; a size that moved says otherwise.
  if (copied != st.st_size) return fail(copy_failure(std::make_error_code(std::errc::io_error)));
  if (::fsync(out.fd) != 0) return fail(copy_failure(last_error()));
  return true;
}

}  // namespace

Result<StoreFilesCopy> copy_store_files(const std::filesystem::path& db_path,
                                        const std::filesystem::path& key_path,
                                        const std::filesystem::path& backup_folder,
                                        const Clock& clock) {
  if (std::error_code error = make_private_folder(backup_folder, FolderClaim::own)) {
    std::string text(kBackupFolderFailedText);
    text += file_failure_reason(error);
    text += ".";
    return fail(AppError::storage_told(std::move(text)).with_detail(error.message()));
  }
  const std::filesystem::path folder = ZELKOR_TRY(new_copy_folder(backup_folder, clock));

  StoreFilesCopy made{utf8_lossy(folder.native()), {}};
  for (const std::filesystem::path& source : store_files(db_path, key_path)) {
    const std::filesystem::path target = folder / source.filename();
    Result<bool> copied = copy_one_file(source, target);
    if (!copied) {
      // Half a copy is no copy: what was made is removed, the originals are as they were.
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
      return fail(std::move(copied.error()));
    }
    if (*copied) made.files.push_back(utf8_lossy(source.filename().native()));
  }
  (void)flush_folder(folder);
  return made;
}

}  // namespace zelkor
