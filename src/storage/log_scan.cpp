/*
 * Finds how much of the write-ahead log the engine would replay, and writes a fresh log header.
 * read_header checks the magic, format, a power-of-two page size and the header's own checksum,
 * then returns the salts, the use count and the checksum state after the header. scan_log carries
 * that state on frame by frame and stops at the first frame that fails; it keeps the last frame
 * that ends a transaction. read_log_salts reads the same header through an open descriptor, and
 * write_log_header builds one with the same Checksum so that read_header accepts it.
 */
#include "storage/log_scan.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

namespace zelkor {
namespace {

// A header is eight words whose last two (bytes 24 to 31) hold the sum of the first 24 bytes. A
// frame puts a 24-byte header before its page.
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kFrameHeaderBytes = 24;
// The two magic numbers: the low bit says the checksums read the data as big-endian words.
constexpr std::uint32_t kMagic = 0x377f0682;
constexpr std::uint32_t kFormat = 3007000;

std::uint32_t big_endian(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

std::uint32_t little_endian(const unsigned char* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
         std::uint32_t{p[0]};
}

// The log's running checksum: two sums over the data's 32-bit words taken in pairs.
struct Checksum {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  bool words_big_endian = true;

  // Only whole 8-byte pairs are summed, so callers pass multiples of 8. The sums wrap modulo 2^32,
  // and second folds in the new first: from zero, the words 1 and 2 give first = 1 and second = 3.
  void add(const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      const std::uint32_t a = words_big_endian ? big_endian(data + i) : little_endian(data + i);
      const std::uint32_t b =
          words_big_endian ? big_endian(data + i + 4) : little_endian(data + i + 4);
      first += a + second;
      second += b + first;
    }
  }
  // The stored sums are read big-endian whichever word order the data was summed in.
  bool matches(const unsigned char* stored) const {
    return first == big_endian(stored) && second == big_endian(stored + 4);
  }
};

// Reads exactly `size` bytes at `offset`; false at the file's end or on a failure.
bool read_at(int fd, unsigned char* out, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

struct Header {
  LogSalts salts;
  std::uint32_t sequence = 0;
  std::uint32_t page_size = 0;
  Checksum checksum;
};

std::optional<Header> read_header(int fd) {
  std::array<unsigned char, kHeaderBytes> bytes{};
  if (!read_at(fd, bytes.data(), bytes.size(), 0)) return std::nullopt;
  const std::uint32_t magic = big_endian(bytes.data());
  // Masking the low bit accepts both magic values; that bit then picks the word order.
  if ((magic & ~1u) != kMagic || big_endian(bytes.data() + 4) != kFormat) return std::nullopt;
  Header header;
  header.page_size = big_endian(bytes.data() + 8);
  // x & (x - 1) is zero only for a power of two: 4096 & 4095 is 0, but 3000 & 2999 is not.
  if (header.page_size < 512 || header.page_size > 65536 ||
      (header.page_size & (header.page_size - 1)) != 0) {
    return std::nullopt;
  }
  header.checksum.words_big_endian = (magic & 1u) != 0;
  // The state left after the header's 24 bytes is where the first frame's sum starts.
  header.checksum.add(bytes.data(), 24);
  if (!header.checksum.matches(bytes.data() + 24)) return std::nullopt;
  header.salts = {big_endian(bytes.data() + 16), big_endian(bytes.data() + 20)};
  header.sequence = big_endian(bytes.data() + 12);
  return header;
}

}  // namespace

std::optional<LogSalts> read_log_salts(int log_fd) {
  auto header = read_header(log_fd);
  if (!header) return std::nullopt;
  return header->salts;
}

int write_log_header(const std::filesystem::path& log_path, const LogSalts& salts,
                     std::uint32_t sequence, std::uint32_t page_size) {
  // The header and the byte after it: the engine reads a header only from a log longer than it.
  std::array<unsigned char, kHeaderBytes + 1> bytes{};
  const auto put = [&](std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<unsigned char>(value >> 24);
    bytes[at + 1] = static_cast<unsigned char>(value >> 16);
    bytes[at + 2] = static_cast<unsigned char>(value >> 8);
    bytes[at + 3] = static_cast<unsigned char>(value);
  };
  put(0, kMagic | 1u);  // checksums over big-endian words
  put(4, kFormat);
  put(8, page_size);
  put(12, sequence);
  put(16, salts.first);
  put(20, salts.second);
  // A new Checksum sums big-endian words, matching the low bit set in the magic.
  Checksum checksum;
  checksum.add(bytes.data(), 24);
  put(24, checksum.first);
  put(28, checksum.second);
  const int fd =
      ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  int error = 0;
  std::size_t done = 0;
  // Short writes are resumed, EINTR is retried, and a write of zero bytes counts as EIO.
  while (done < bytes.size() && error == 0) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      error = n < 0 ? errno : EIO;
    else
      done += static_cast<std::size_t>(n);
  }
  // A failure to close is reported only when the writes succeeded, so the first error is kept.
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

LogScan scan_log(const std::filesystem::path& log_path, std::uint32_t enough) {
  LogScan scan;
  const int fd = ::open(log_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return scan;
  auto header = read_header(fd);
  if (header) {
    scan.salts = header->salts;
    scan.sequence = header->sequence;
    Checksum running = header->checksum;
    // One buffer serves every frame. With 4096-byte pages a frame is 4120 bytes, so frame 3 starts
    // at 32 + 2 * 4120 = 8272.
    std::vector<unsigned char> frame(kFrameHeaderBytes + header->page_size);
    const off_t frame_bytes = static_cast<off_t>(frame.size());
    // With the default `enough` of UINT32_MAX, the scan runs until the first failing frame or the
    // file's end.
    for (std::uint32_t number = 1; scan.committed < enough; ++number) {
      const off_t offset = static_cast<off_t>(kHeaderBytes) + (number - 1) * frame_bytes;
      if (!read_at(fd, frame.data(), frame.size(), offset)) break;
      const unsigned char* top = frame.data();
      if (big_endian(top) == 0 || big_endian(top + 8) != header->salts.first ||
          big_endian(top + 12) != header->salts.second) {
        break;
      }
      // Each frame's sum chains from the one before, so after one bad frame no later frame is
      // counted.
      running.add(top, 8);
      running.add(top + kFrameHeaderBytes, header->page_size);
      if (!running.matches(top + 16)) break;
      // A frame that ends a transaction carries the database's size in pages after it.
      if (big_endian(top + 4) != 0) scan.committed = number;
    }
  }
  ::close(fd);
  // A missing file or a failed header leaves salts absent and committed at 0.
  return scan;
}

}  // namespace zelkor
