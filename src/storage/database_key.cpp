/*
 * Keeps the 32-byte database key on disk only in sealed form. load_or_create_key checks for the
 * key file and, if it is there, reads it whole and unseals it through DataProtection. Otherwise it
 * fills a key from RandomSource, seals it and writes a new file, unless the database already holds
 * data. Writing uses exclusive create, an exact private mode, a full write loop, and an fsync of
 * both the file and its folder. Plaintext copies are wiped with wipe_secret on failure, and
 * key_pragma and key_fingerprint derive the SQLCipher statement and a short fingerprint from a
 * key.
 */
#include "storage/database_key.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/data_protection.h"
#include "storage/private_files.h"
#include "storage/storage_texts.h"

namespace zelkor {
namespace {

// The system's text for an errno, used only as an error's detail.
std::string errno_text(int err) { return std::strerror(err); }

// The failure told in Persian; the system's own words are the detail.
AppError storage_error(std::string_view text, std::string_view detail) {
  return AppError::storage(std::string(text)).with_detail(std::string(detail));
}

// A missing or zero-length database file counts as empty, so a new key may still be made.
bool database_has_content(const std::filesystem::path& db_path) {
  struct stat st {};
  return ::stat(db_path.c_str(), &st) == 0 && st.st_size > 0;
}

// Flushes the folder entry of a new file so the file survives a power loss.
int sync_parent_folder(const std::filesystem::path& file) {
  // A bare file name has no parent path, so its folder is taken as the current one.
  const auto parent = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Gives an errno value (0 on success) instead of a Result, so the caller picks the error text.
  if (fd < 0) return errno;
  const int rc = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return rc;
}

Result<void> write_key_file(const std::filesystem::path& key_path,
                            const std::vector<std::uint8_t>& blob) {
  // O_EXCL makes the open fail when the file already exists, so a present key file is never
  // overwritten.
  const int fd =
      ::open(key_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
  if (fd < 0) return fail(storage_error(kKeyWriteFailedText, errno_text(errno)));
  // The umask may have narrowed the mode; it is set exactly.
  if (::fchmod(fd, kPrivateFileMode) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(key_path.c_str());
    return fail(storage_error(kKeyWriteFailedText, errno_text(err)));
  }
  // No database has been keyed with this key yet, so a half-written file is removed: left in
  // place it would fail every later start.
  auto abandon = [&](std::string_view prefix, int err) {
    ::close(fd);
    ::unlink(key_path.c_str());
    return fail(storage_error(prefix, errno_text(err)));
  };
  // write may accept fewer bytes than asked; done is the offset the next write resumes from, and
  // EINTR retries with no progress.
  std::size_t done = 0;
  while (done < blob.size()) {
    const ssize_t n = ::write(fd, blob.data() + done, blob.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(kKeyWriteFailedText, errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // The contents are flushed before close, and the folder entry only after both succeed.
  if (::fsync(fd) != 0) return abandon(kKeyFlushFailedText, errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(key_path.c_str());
    return fail(storage_error(kKeyFlushFailedText, errno_text(err)));
  }
  // By now the file is complete and closed, so a failed folder flush leaves it in place.
  if (const int err = sync_parent_folder(key_path); err != 0) {
    return fail(storage_error(kKeyFlushFailedText, errno_text(err)));
  }
  return {};
}

Result<DatabaseKey> create_key(const std::filesystem::path& key_path, DataProtection& protection,
                               RandomSource& random) {
  DatabaseKey key{};
  random.fill(key);
  auto sealed = protection.protect(key);
  if (!sealed) {
    // The raw key is zeroed before the failure returns, so no plaintext copy outlives this call.
    wipe_secret(key.data(), key.size());
    return fail(storage_error(kProtectFailedText, sealed.error()));
  }
  if (auto written = write_key_file(key_path, *sealed); !written) {
    wipe_secret(key.data(), key.size());
    return fail(std::move(written.error()));
  }
  return key;
}

Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path) {
  // Opened without waiting, so a pipe at the key's name cannot hold the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(storage_error(kKeyReadFailedText, errno_text(errno)));
  struct stat st {};
  // A failing fstat does not stop the read; only a confirmed non-regular file is refused, with a
  // directory reported as is_a_directory and anything else as invalid_argument.
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    const std::error_code cause = std::make_error_code(
        S_ISDIR(st.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
    return fail(AppError::storage_told(std::string(kKeyFileUnreadableText) +
                                       std::string(file_failure_reason(cause)) + ".")
                    .with_detail(cause.message()));
  }
  std::vector<std::uint8_t> bytes;
  // Reads 4096-byte chunks until read returns 0, so the file's size is never needed in advance.
  std::uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return fail(storage_error(kKeyReadFailedText, errno_text(err)));
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

Result<DatabaseKey> read_key(const std::filesystem::path& key_path, DataProtection& protection) {
  // A key file left readable to others by an older start is narrowed; the sealed blob alone
  // does not open the database, but it is nobody else's to copy.
  narrow_mode(key_path, kPrivateFileMode);
  const std::vector<std::uint8_t> blob = ZELKOR_TRY(read_whole_file(key_path));
  auto plain = protection.unprotect(blob);
  if (!plain) return fail(storage_error(kUnprotectFailedText, plain.error()));
  // An unsealed value of any length other than 32 bytes is wiped and refused.
  if (plain->size() != DatabaseKey{}.size()) {
    wipe_secret(plain->data(), plain->size());
    return fail(AppError::storage(std::string(kKeyLengthInvalidText)));
  }
  DatabaseKey key{};
  std::memcpy(key.data(), plain->data(), key.size());
  // The plaintext buffer is zeroed once its bytes are copied into the key.
  wipe_secret(plain->data(), plain->size());
  return key;
}

}  // namespace

void wipe_secret(void* data, std::size_t size) { sodium_memzero(data, size); }

std::string key_pragma(const DatabaseKey& key) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "PRAGMA key = \"x'";
  text.reserve(text.size() + 64 + 4);
  for (const std::uint8_t b : key) {
    // High nibble first, so the byte 0xA7 becomes "a7".
    text.push_back(kHex[b >> 4]);
    text.push_back(kHex[b & 0x0f]);
  }
  text += "'\";";
  return text;
}

std::string key_fingerprint(const DatabaseKey& key) {
  // FNV-1a 64: the offset basis, then per byte an XOR followed by a multiply by the FNV prime.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const std::uint8_t b : key) {
    hash ^= b;
    hash *= 0x100000001b3ULL;
  }
  unsigned char low[6];
  // Least significant byte first: low[0] is hash & 0xff.
  for (int i = 0; i < 6; ++i) low[i] = static_cast<unsigned char>(hash >> (8 * i));
  // Six bytes encode to 8 Base64 characters; the buffer adds one byte for the terminator.
  char out[sodium_base64_ENCODED_LEN(6, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(out, sizeof out, low, sizeof low, sodium_base64_VARIANT_ORIGINAL);
  return std::string(out);
}

Result<DatabaseKey> load_or_create_key(const std::filesystem::path& key_path,
                                       const std::filesystem::path& db_path,
                                       DataProtection& protection, RandomSource& random) {
  struct stat st {};
  // Any stat failure leads here, not only a missing file, and its errno is what a refusal reports.
  if (::stat(key_path.c_str(), &st) != 0) {
    const int err = errno;
    if (database_has_content(db_path)) {
      return fail(storage_error(kKeyReadFailedText, errno_text(err)));
    }
    return create_key(key_path, protection, random);
  }
  return read_key(key_path, protection);
}

}  // namespace zelkor
