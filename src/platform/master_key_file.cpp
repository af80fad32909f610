/*
 * Reads, or creates once, the fixed-size master key file, kept readable by its owner only.
 * read_master_key opens without following links, checks type, owner, mode and size, then reads
 * exactly kMasterKeyBytes. load_or_create_master_key creates only when the read fails with ENOENT.
 * It makes private folders and writes a random key to a uniquely named temporary file, which it
 * syncs and then hard-links to the final name. A concurrent creator's key therefore wins and no
 * partial key is ever visible. Errors carry errno, 0 for failed checks, and a message ending in
 * the path.
 */
#include "platform/master_key_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zelkor {
namespace {

KeyFileError errno_error(int error_number, const std::filesystem::path& file) {
  // The errno is kept so callers can tell a missing file (ENOENT) from other failures.
  return KeyFileError{error_number,
                      std::string(std::strerror(error_number)) + ": " + file.string()};
}

// Closes the descriptor on every path.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    // A failed open's negative descriptor is never closed; close() sets -1 so the destructor does
    // not close twice.
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the close's own failure.
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Creates each missing folder of `folder` with owner-only permissions.
Expected<void, KeyFileError> make_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    // Example "/a/b": "/" is skipped, then "/a" and "/a/b" are made; folders that already exist
    // keep their permissions.
    if (partial.empty() || partial == partial.root_path()) continue;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      return fail(errno_error(errno, partial));
    }
  }
  struct stat st {};
  // EEXIST is also given for a file that is not a folder, so the final stat confirms a folder.
  if (::stat(folder.c_str(), &st) != 0) return fail(errno_error(errno, folder));
  if (!S_ISDIR(st.st_mode)) return fail(errno_error(ENOTDIR, folder));
  return {};
}

Expected<void, KeyFileError> write_all(int fd, const std::uint8_t* data, std::size_t size,
                                       const std::filesystem::path& file) {
  while (size > 0) {
    // Short writes continue from where they stopped; EINTR retries the same write.
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_error(errno, file));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

std::string hex_suffix(RandomSource& random) {
  std::array<std::uint8_t, 8> bytes{};
  // 8 random bytes give 16 lowercase hex characters; digits holds two digits and the terminator.
  random.fill(bytes);
  std::string text;
  char digits[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    text += digits;
  }
  return text;
}

}  // namespace

// sodium_memzero clears the key bytes in a way the compiler may not remove.
MasterKey::~MasterKey() { sodium_memzero(bytes.data(), bytes.size()); }

Expected<MasterKey, KeyFileError> read_master_key(const std::filesystem::path& file) {
  // O_NOFOLLOW makes the open fail when the final name is a symbolic link.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return fail(errno_error(errno, file));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(errno_error(errno, file));
  if (!S_ISREG(st.st_mode)) {
    return fail(KeyFileError{0, "the master key file is not a regular file: " + file.string()});
  }
  // Compared against the effective user id, the one that would create the file.
  if (st.st_uid != ::geteuid()) {
    return fail(KeyFileError{0, "the master key file belongs to another user (uid " +
                                    std::to_string(st.st_uid) + "): " + file.string()});
  }
  // A key file an older start or a copy left open to others is narrowed to its owner, as every
  // file of the store is; only one that cannot be narrowed is refused.
  if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) == 0) st.st_mode &= ~mode_t{077};
  // Example: a 0644 file whose fchmod fails is refused with "mode 0644".
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return fail(KeyFileError{0, std::string("the master key file is open to other users (mode ") +
                                    mode + "; only its owner may read it): " + file.string()});
  }
  // The size is checked first; the loop still handles short reads and a file that shrinks
  // meanwhile.
  if (st.st_size != static_cast<off_t>(kMasterKeyBytes)) {
    return fail(KeyFileError{0, "the master key file is not " + std::to_string(kMasterKeyBytes) +
                                    " bytes long: " + file.string()});
  }
  MasterKey key;
  std::size_t done = 0;
  while (done < key.bytes.size()) {
    ssize_t n = ::read(fd.get(), key.bytes.data() + done, key.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno_error(errno, file));
    // End of file before the full key was read.
    if (n == 0) {
      return fail(KeyFileError{0, "the master key file ended early: " + file.string()});
    }
    done += static_cast<std::size_t>(n);
  }
  return key;
}

Expected<MasterKey, KeyFileError> load_or_create_master_key(const std::filesystem::path& file,
                                                            RandomSource& random) {
  Expected<MasterKey, KeyFileError> existing = read_master_key(file);
  // Any other failure, such as a wrong owner or an open mode, is returned rather than overwritten.
  if (existing || existing.error().error_number != ENOENT) return existing;

  const std::filesystem::path folder = file.parent_path();
  // A bare file name has no parent and is created in the current folder.
  if (!folder.empty()) ZELKOR_TRY_VOID(make_private_folders(folder));

  MasterKey key;
  random.fill(key.bytes);

  // Written under a private name first, so no reader ever sees a half-written key.
  std::filesystem::path temporary = file;
  temporary += ".new-" + hex_suffix(random);
  FileDescriptor fd(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return fail(errno_error(errno, temporary));
  auto discard = [&temporary] { ::unlink(temporary.c_str()); };
  // The mode given to open is reduced by the umask; fchmod sets exactly 0600.
  if (::fchmod(fd.get(), 0600) != 0) {
    KeyFileError error = errno_error(errno, temporary);
    discard();
    return fail(error);
  }
  if (auto written = write_all(fd.get(), key.bytes.data(), key.bytes.size(), temporary); !written) {
    discard();
    return fail(written.error());
  }
  // Synced before it is linked, so the published key is on disk; a failing close is reported too.
  if (::fsync(fd.get()) != 0 || fd.close() != 0) {
    KeyFileError error = errno_error(errno, temporary);
    discard();
    return fail(error);
  }
  // link fails with EEXIST when the name exists, where rename would replace another caller's key.
  const int linked = ::link(temporary.c_str(), file.c_str());
  // errno is saved before discard, since unlink may change it.
  const int link_errno = errno;
  // The temporary name is removed in every case; on success the key stays under the final name.
  discard();
  if (linked != 0) {
    // Another caller published its key first: that one is the key from now on.
    if (link_errno == EEXIST) return read_master_key(file);
    return fail(errno_error(link_errno, file));
  }
  // Make the new name itself durable.
  FileDescriptor dir(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A failed directory open or sync is ignored; the key is returned anyway.
  if (dir.get() >= 0) ::fsync(dir.get());
  return key;
}

}  // namespace zelkor
