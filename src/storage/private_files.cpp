/*
 * Makes the store's folders and files owner-only and turns system errors into the texts shown to
 * the cashier. The mode is given when each folder or file is created, then checked and set exactly
 * with chmod or fchmod. make_private_folder walks up from the normalized path to the first
 * existing ancestor, then creates the missing folders outermost first through make_one_folder.
 * create_private_file corrects the mode on the open descriptor, and flush_folder fsyncs a folder
 * so its entries outlast a power cut.
 */
#include "storage/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "storage/storage_texts.h"

namespace zelkor {
namespace {

// Wraps an errno value in the generic category, one of the two categories file_failure_reason
// reads by number.
std::error_code errno_code(int err) { return std::error_code(err, std::generic_category()); }

// Creates one folder 0700; an existing folder is no failure.
std::error_code make_one_folder(const std::filesystem::path& folder, bool& made) {
  // Reset first, so any failure reports that no folder was made.
  made = false;
  if (::mkdir(folder.c_str(), kPrivateFolderMode) == 0) {
    made = true;
    // The umask may have taken bits away; the mode is set exactly.
    if (::chmod(folder.c_str(), kPrivateFolderMode) != 0) return errno_code(errno);
    return {};
  }
  // errno is saved before stat, which may overwrite it.
  const int err = errno;
  struct stat st {};
  // EEXIST alone is not success: something else may hold the name, so only an existing directory
  // counts.
  if (err == EEXIST && ::stat(folder.c_str(), &st) == 0) {
    return S_ISDIR(st.st_mode) ? std::error_code() : errno_code(ENOTDIR);
  }
  return errno_code(err);
}

}  // namespace

std::string_view file_failure_reason(std::error_code error) {
  // Values of other categories need not be errno numbers, so they get the general text.
  if (error.category() != std::generic_category() && error.category() != std::system_category()) {
    return kFileSystemRefusedText;
  }
  switch (error.value()) {
    case ENOENT:
      return kFileNoPathText;
    case EACCES:
    case EPERM:
      return kFileNotPermittedText;
    case EROFS:
      return kFileReadOnlyText;
    case ENOSPC:
    case EDQUOT:
      return kFileDiskFullText;
    case ENOTDIR:
    case EEXIST:
      return kFileNotFolderText;
    case EISDIR:
      return kFileIsFolderText;
    case ENAMETOOLONG:
      return kFileNameTooLongText;
    default:
      return kFileSystemRefusedText;
  }
}

std::error_code make_private_folder(const std::filesystem::path& folder, FolderClaim claim) {
  if (folder.empty()) return errno_code(ENOENT);
  const std::filesystem::path normal = folder.lexically_normal();
  // The missing part of the path, innermost last.
  std::vector<std::filesystem::path> missing;
  // Example: for a/b/c where only a exists, missing ends as [a/b/c, a/b]; the loop stops at a, and
  // the reverse pass makes a/b, then a/b/c.
  for (std::filesystem::path at = normal; !at.empty();) {
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return errno_code(ENOTDIR);
      break;
    }
    // Only a missing entry is walked past; any other stat failure is returned as it is.
    if (errno != ENOENT) return errno_code(errno);
    missing.push_back(at);
    std::filesystem::path parent = at.parent_path();
    // The root is its own parent, so this stops the walk when even the root is missing.
    if (parent == at) break;
    at = parent;
  }
  // After the loop this holds the outcome for the innermost folder, the target itself.
  bool made_last = false;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (std::error_code error = make_one_folder(*it, made_last)) return error;
  }
  // Runs when nothing was missing, or when the target turned up existing at the last step; only a
  // folder made here is known to be 0700.
  if (missing.empty() || !made_last) {
    struct stat st {};
    if (::stat(normal.c_str(), &st) != 0) return errno_code(errno);
    if (!S_ISDIR(st.st_mode)) return errno_code(ENOTDIR);
    // A failed chmod is ignored, so a folder this account cannot change is used as it is.
    if (claim == FolderClaim::own && (st.st_mode & 07777) != kPrivateFolderMode) {
      (void)::chmod(normal.c_str(), kPrivateFolderMode);
    }
  }
  return {};
}

void narrow_mode(const std::filesystem::path& path, mode_t mode) {
  struct stat st {};
  // lstat, not stat, so a link is seen as a link; a missing path returns quietly.
  if (::lstat(path.c_str(), &st) != 0) return;
  // Example with mode 0600: a file at 0640 leaves 0040 outside the mode and is narrowed; one at
  // 0400 leaves 0 and is untouched.
  if (S_ISLNK(st.st_mode) || (st.st_mode & 07777 & ~mode) == 0) return;
  (void)::chmod(path.c_str(), mode);
}

std::error_code create_private_file(const std::filesystem::path& file, bool exclusive) {
  // Without O_EXCL an existing file is opened without truncation, so its content stays.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : 0);
  const int fd = ::open(file.c_str(), flags, kPrivateFileMode);
  if (fd < 0) return errno_code(errno);
  std::error_code error;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno_code(errno);
  } else if ((st.st_mode & 07777) != kPrivateFileMode && ::fchmod(fd, kPrivateFileMode) != 0) {
    error = errno_code(errno);
  }
  ::close(fd);
  return error;
}

std::error_code flush_folder(const std::filesystem::path& folder) {
  // O_DIRECTORY makes a name that is not a folder fail here rather than at fsync.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno_code(errno);
  std::error_code error;
  if (::fsync(fd) != 0) error = errno_code(errno);
  ::close(fd);
  return error;
}

}  // namespace zelkor
