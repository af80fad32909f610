#include "loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace zelkor::test_support {

RawAnswer parse_raw_answer(std::string text) {
  RawAnswer answer;
  answer.text = std::move(text);
  // Only a reply that starts with "HTTP/1.1 " and is long enough for three code digits gets a
  // code. In "HTTP/1.1 200 OK" the characters at offsets 9 to 11 give 200. Any other reply, an
  // empty one included, keeps code 0.
  if (answer.text.rfind("HTTP/1.1 ", 0) == 0 && answer.text.size() >= 12) {
    answer.code = std::stoi(answer.text.substr(9, 3));
  }
  // The body is whatever follows the first blank line. With no blank line, the body stays empty.
  if (const auto blank = answer.text.find("\r\n\r\n"); blank != std::string::npos) {
    answer.body = answer.text.substr(blank + 4);
  }
  return answer;
}

LoopbackClient::LoopbackClient(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  timeval limit{30, 0};  // a hung server must not hang the suite
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  // A refused connect closes the socket, so http_exchange sees connected() false and returns an
  // empty answer.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) close();
}

LoopbackClient::~LoopbackClient() { close(); }

void LoopbackClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LoopbackClient::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a connection the server closed return an error instead of
    // raising SIGPIPE, so send reports false. A short write loops on the rest.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void LoopbackClient::end_sending() { ::shutdown(fd_, SHUT_WR); }

RawAnswer LoopbackClient::read_answer() {
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    // Zero means the server closed. A negative value also covers the receive time-out. Either way
    // the read ends with whatever has arrived so far.
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return parse_raw_answer(std::move(text));
}

void wait_for_closed(const std::vector<std::unique_ptr<LoopbackClient>>& clients,
                     std::size_t count) {
  std::vector<pollfd> open;
  for (const auto& client : clients) open.push_back({client->descriptor(), POLLIN, 0});
  std::size_t closed = 0;
  while (closed < count && !open.empty()) {
    // Bounded like every read of these clients: a hung server must not hang the suite.
    if (::poll(open.data(), open.size(), 30000) <= 0) return;
    for (auto it = open.begin(); it != open.end();) {
      char byte = 0;
      // A client with events whose one-byte peek gets 0 or an error counts as closed and leaves
      // the poll set. MSG_PEEK leaves any waiting data unread.
      if (it->revents != 0 && ::recv(it->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
        ++closed;
        it = open.erase(it);
      } else {
        it->revents = 0;
        ++it;
      }
    }
  }
}

RawAnswer http_exchange(std::uint16_t port, std::string_view request, bool end_sending) {
  LoopbackClient client(port);
  if (!client.connected()) return {};
  client.send(request);
  if (end_sending) client.end_sending();
  return client.read_answer();
}

Result<PrintSettings> TestSettingsSource::load() {
  std::lock_guard lock(mutex_);
  if (failing_) return fail(AppError::storage("test store is down"));
  return settings_;
}

void TestSettingsSource::set(PrintSettings settings) {
  std::lock_guard lock(mutex_);
  settings_ = std::move(settings);
}

void TestSettingsSource::fail_loads(bool failing) {
  std::lock_guard lock(mutex_);
  failing_ = failing;
}

}  // namespace zelkor::test_support
