/*
 * Sends exact request bytes to a server on the loopback address and turns whatever comes back into
 * a status, headers and body. raw_http_exchange opens one socket per call and bounds each send and
 * receive by the time-out. It writes the request, reads until the peer closes, then hands the
 * collected bytes to parse_answer. http_request_text builds ordinary requests to feed it. Failures
 * come back as RawHttpFailure values inside Expected.
 */
#include "raw_http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace zelkor::test_support {
namespace {

// Owns one descriptor and closes it on every return path of raw_http_exchange. Copying is deleted
// so the descriptor is closed once, and a negative descriptor from a failed socket call is not
// closed.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

Expected<RawHttpAnswer, RawHttpFailure> parse_answer(std::string_view raw) {
  // Loops only to skip interim 100 answers: each pass consumes one head and its blank line, then
  // parses the next answer from what remains.
  for (;;) {
    const std::size_t head_end = raw.find("\r\n\r\n");
    if (head_end == std::string_view::npos) return fail(RawHttpFailure::malformed_answer);
    const std::string_view head = raw.substr(0, head_end);
    RawHttpAnswer answer;
    const std::size_t line_end = head.find("\r\n");
    const std::string_view status_line = head.substr(0, line_end);
    // The shortest accepted status line, such as "HTTP/1.1 200", has 12 characters. The code is
    // read from offsets 9 to 11, so "HTTP/1.1 404 Not Found" gives 404.
    if (status_line.size() < 12 || status_line.substr(0, 5) != "HTTP/") {
      return fail(RawHttpFailure::malformed_answer);
    }
    const std::string_view code = status_line.substr(9, 3);
    if (std::from_chars(code.data(), code.data() + 3, answer.status).ec != std::errc()) {
      return fail(RawHttpFailure::malformed_answer);
    }
    raw.remove_prefix(head_end + 4);
    if (answer.status == 100) continue;
    // Header lines are walked from the end of the status line. A line without a colon is skipped,
    // and only leading spaces are dropped from the value.
    std::size_t at = line_end;
    while (at != std::string_view::npos && at < head.size()) {
      const std::size_t start = at + 2;
      at = head.find("\r\n", start);
      const std::string_view line = head.substr(start, at - start);
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      answer.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    // Without Content-Length the body is everything until the close. With it, the body is cut to
    // that length, and a length that is not a plain number or exceeds what arrived is malformed.
    std::size_t length = raw.size();
    if (const auto declared = answer.header("Content-Length")) {
      if (std::from_chars(declared->data(), declared->data() + declared->size(), length).ec !=
              std::errc() ||
          length > raw.size()) {
        return fail(RawHttpFailure::malformed_answer);
      }
    }
    answer.body = std::string(raw.substr(0, length));
    return answer;
  }
}

}  // namespace

std::optional<std::string> RawHttpAnswer::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // The first matching header is returned, so later values of a repeated header are not seen.
    if (iequals(key, name)) return value;
  }
  return std::nullopt;
}

// Parsing with exceptions off yields a discarded value instead of throwing when the body is not
// JSON.
nlohmann::json RawHttpAnswer::json() const { return nlohmann::json::parse(body, nullptr, false); }

Expected<RawHttpAnswer, RawHttpFailure> raw_http_exchange(std::uint16_t port,
                                                          std::string_view request,
                                                          std::chrono::milliseconds timeout) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.fd() < 0) return fail(RawHttpFailure::connect_failed);
  timeval limit{};
  // The time-out is split into seconds and microseconds: 1500 ms gives 1 s and 500000 µs.
  limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return fail(RawHttpFailure::connect_failed);
  }
  while (!request.empty()) {
    // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE.
    const ssize_t sent = ::send(socket.fd(), request.data(), request.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) break;  // the server may answer before reading everything
    request.remove_prefix(static_cast<std::size_t>(sent));
  }
  std::string raw;
  char chunk[16 * 1024];
  for (;;) {
    const ssize_t got = ::recv(socket.fd(), chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    // An expired receive time-out shows up as EAGAIN or EWOULDBLOCK, and this fails even when part
    // of an answer has already arrived.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return fail(RawHttpFailure::timed_out);
    }
    // Zero means the peer closed, which ends the answer. Other errors also stop reading, and
    // whatever arrived is parsed.
    if (got <= 0) break;
    raw.append(chunk, static_cast<std::size_t>(got));
  }
  if (raw.empty()) return fail(RawHttpFailure::closed_without_answer);
  return parse_answer(raw);
}

std::string http_request_text(std::string_view method, std::string_view target,
                              std::optional<std::string> body, std::optional<std::string> bearer) {
  std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
  text += "Host: 127.0.0.1\r\n";
  if (bearer) text += "Authorization: Bearer " + *bearer + "\r\n";
  if (body) {
    text += "Content-Type: application/json\r\n";
    // The length counts the body's bytes, so multi-byte UTF-8 text is measured correctly.
    text += "Content-Length: " + std::to_string(body->size()) + "\r\n";
  }
  text += "\r\n";
  if (body) text += *body;
  return text;
}

}  // namespace zelkor::test_support
