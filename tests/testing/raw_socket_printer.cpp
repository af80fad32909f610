/*
 * Serves one loopback TCP connection at a time on a background thread, reading each connection's
 * bytes until the sender closes. Each non-empty connection is queued as a document, and
 * next_document hands these out in arrival order. The mutex and condition variable link the
 * serving thread to the callers. A byte written to the wake pipe by the destructor ends both the
 * wait for a connection and any read in progress, so the join cannot hang.
 */
#include "testing/raw_socket_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelkor::test_support {

// Binding port 0 lets the kernel choose a free port, which getsockname reads back. If any step
// fails, no thread starts and port() answers 0.
RawSocketPrinter::RawSocketPrinter() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t length = sizeof addr;
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 8) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    return;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

RawSocketPrinter::~RawSocketPrinter() {
  if (wake_[1] >= 0) {
    const char byte = 1;
    (void)!::write(wake_[1], &byte, 1);
  }
  if (thread_.joinable()) thread_.join();
  for (const int fd : {listen_fd_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

void RawSocketPrinter::serve() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // The wake pipe is checked before accepting, so shutdown wins even when a connection is
    // pending at the same time.
    if (fds[1].revents != 0) return;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[16384];
    for (;;) {
      // Watching the wake pipe during reads too means a sender that never closes cannot keep the
      // destructor's join waiting.
      pollfd conn[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(conn, 2, -1) < 0) continue;
      if (conn[1].revents != 0) {
        ::close(fd);
        return;
      }
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      // A return of 0 (the sender closed) or an error ends this connection's document.
      if (got <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    // The socket backend connects once per job; an empty connection is a probe, not a job.
    if (bytes.empty()) continue;
    {
      std::lock_guard lock(mutex_);
      documents_.push_back(std::move(bytes));
    }
    arrived_.notify_all();
  }
}

std::optional<std::vector<std::uint8_t>> RawSocketPrinter::next_document(
    std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  // The predicate absorbs spurious wakeups; the call answers nullopt only when the queue is still
  // empty once the limit has passed.
  if (!arrived_.wait_for(lock, limit, [&] { return !documents_.empty(); })) return std::nullopt;
  auto document = std::move(documents_.front());
  documents_.erase(documents_.begin());
  return document;
}

std::size_t RawSocketPrinter::waiting_documents() {
  std::lock_guard lock(mutex_);
  return documents_.size();
}

}  // namespace zelkor::test_support
