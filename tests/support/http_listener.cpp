#include "http_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace zelkor::test_support {
namespace {

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads more bytes into `buffer`; false on end of stream or error.
bool receive_some(int fd, std::string& buffer) {
  char chunk[16 * 1024];
  for (;;) {
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
}

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Sends the answer, then closes gracefully: the write side first, then whatever the client still
// sends is read and dropped, so that unread bytes do not turn the close into a reset that would
// destroy the answer in flight.
void answer_and_linger(int fd, const HttpResponse& response) {
  send_all(fd, serialize_response(response));
  ::shutdown(fd, SHUT_WR);
  timeval timeout{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string discard;
  while (discard.size() < HttpListener::kMaxBody && receive_some(fd, discard)) {
    discard.clear();
  }
}

// Sends a success envelope of `size` bytes whose data is one long text of "x", written piece by
// piece; a client that stops reading ends it.
void stream_envelope(int fd, std::uint64_t size, bool declared) {
  constexpr std::string_view kOpen = R"({"success":true,"data":")";
  constexpr std::string_view kClose = R"("})";
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
  if (declared) head += "Content-Length: " + std::to_string(size) + "\r\n";
  head += "Connection: close\r\n\r\n";
  if (!send_all(fd, head)) return;
  const std::uint64_t frame = kOpen.size() + kClose.size();
  std::uint64_t filler = size > frame ? size - frame : 0;
  if (!send_all(fd, kOpen)) return;
  const std::string chunk(64 * 1024, 'x');
  while (filler > 0) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(filler, chunk.size()));
    if (!send_all(fd, std::string_view(chunk).substr(0, piece))) return;
    filler -= piece;
  }
  if (send_all(fd, kClose)) ::shutdown(fd, SHUT_WR);
}

}  // namespace

Expected<std::unique_ptr<HttpListener>, std::string> HttpListener::start(std::uint16_t port,
                                                                         HttpHandler handler,
                                                                         HoldFilter hold_filter) {
  std::signal(SIGPIPE, SIG_IGN);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(errno_text("socket"));
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    auto text = errno_text("bind 127.0.0.1");
    ::close(fd);
    return fail(std::move(text));
  }
  if (::listen(fd, 128) != 0) {
    auto text = errno_text("listen");
    ::close(fd);
    return fail(std::move(text));
  }
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    auto text = errno_text("getsockname");
    ::close(fd);
    return fail(std::move(text));
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) {
    auto text = errno_text("pipe");
    ::close(fd);
    return fail(std::move(text));
  }
  std::unique_ptr<HttpListener> listener(new HttpListener(
      fd, wake[0], wake[1], ntohs(address.sin_port), std::move(handler), std::move(hold_filter)));
  listener->accept_thread_ = std::thread([raw = listener.get()] { raw->accept_loop(); });
  return listener;
}

HttpListener::HttpListener(int listen_fd, int wake_read, int wake_write, std::uint16_t port,
                           HttpHandler handler, HoldFilter hold_filter)
    : listen_fd_(listen_fd),
      wake_read_(wake_read),
      wake_write_(wake_write),
      port_(port),
      handler_(std::move(handler)),
      hold_filter_(std::move(hold_filter)) {}

HttpListener::~HttpListener() {
  stop();
  ::close(listen_fd_);
  ::close(wake_read_);
  ::close(wake_write_);
}

void HttpListener::stop() {
  std::lock_guard once(stop_once_);
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  changed_.notify_all();
  const char byte = 1;
  while (::write(wake_write_, &byte, 1) < 0 && errno == EINTR) {
  }
  if (accept_thread_.joinable()) accept_thread_.join();

  std::list<Connection> remaining;
  {
    std::lock_guard lock(mutex_);
    // Wakes every connection thread blocked in recv or send; the descriptors stay open until
    // their threads are joined, so no number is reused under them.
    for (auto& connection : connections_) ::shutdown(connection.fd, SHUT_RDWR);
    remaining.splice(remaining.end(), connections_);
  }
  for (auto& connection : remaining) {
    connection.thread.join();
    ::close(connection.fd);
  }
}

bool HttpListener::stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

bool HttpListener::wait_or_stop(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, delay, [this] { return stopping_; });
}

void HttpListener::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void HttpListener::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

bool HttpListener::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

std::size_t HttpListener::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

bool HttpListener::wait_for_waiting(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return waiting_ == count; });
}

bool HttpListener::wait_until_idle(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return serving_ == 0; });
}

bool HttpListener::pass_hold() {
  std::unique_lock lock(mutex_);
  if (held_ && !stopping_) {
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_ || stopping_; });
    --waiting_;
    changed_.notify_all();
  }
  return !stopping_;
}

void HttpListener::reap_finished() {
  std::list<Connection> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      auto next = std::next(it);
      if (it->done->load()) finished.splice(finished.end(), connections_, it);
      it = next;
    }
  }
  for (auto& connection : finished) {
    connection.thread.join();
    ::close(connection.fd);
  }
}

void HttpListener::accept_loop() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, 1000);
    if (stopping()) return;
    reap_finished();
    if (ready <= 0 || !(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    ++serving_;
    connections_.push_back(Connection{fd, std::thread([this, fd, done] {
                                        serve(fd);
                                        done->store(true);
                                        {
                                          std::lock_guard served(mutex_);
                                          --serving_;
                                        }
                                        changed_.notify_all();
                                      }),
                                      done});
  }
}

void HttpListener::serve(int fd) {
  std::string buffer;
  std::size_t head_end = std::string::npos;
  while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (buffer.size() > kMaxHead) {
      answer_and_linger(fd, {431, "text/plain", "request head too large\n"});
      return;
    }
    if (!receive_some(fd, buffer)) return;
  }

  auto head = parse_request_head(std::string_view(buffer).substr(0, head_end), kMaxBody);
  if (!head) {
    answer_and_linger(fd, {head.error().status, "text/plain", head.error().reason + "\n"});
    return;
  }
  // A held request stops here as a stopped process would: its head is read (the filter needs
  // the request line) but nothing else happens until release, and a stop closes it unanswered.
  const bool holdable = !hold_filter_ || hold_filter_(head->request);
  if (holdable && !pass_hold()) {
    ::shutdown(fd, SHUT_RDWR);
    return;
  }
  if (head->expects_continue && !send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return;

  std::string body = buffer.substr(head_end + 4);
  while (body.size() < head->body_length) {
    if (!receive_some(fd, body)) return;
  }
  body.resize(head->body_length);
  HttpRequest request = std::move(head->request);
  request.body = std::move(body);

  // This is the connection thread's entry: a fault in a handler answers 500 for that request
  // instead of ending the whole server, so the test that caused it fails on its own.
  HttpReply reply;
  try {
    reply = handler_(std::move(request));
  } catch (const std::exception& error) {
    reply.response = {500, "text/plain", std::string("test server fault: ") + error.what() + "\n"};
  }
  if (reply.delay.count() > 0 && wait_or_stop(reply.delay)) {
    ::shutdown(fd, SHUT_RDWR);
    return;
  }
  // A hold that began while the request was carried out or delayed keeps its answer (or its
  // dropped connection) back until release.
  if (holdable && !pass_hold()) {
    ::shutdown(fd, SHUT_RDWR);
    return;
  }
  if (reply.kind == HttpReply::Kind::drop) {
    ::shutdown(fd, SHUT_RDWR);
    return;
  }
  if (reply.kind == HttpReply::Kind::stream) {
    stream_envelope(fd, reply.stream_size, reply.stream_declared);
    return;
  }
  answer_and_linger(fd, reply.response);
}

}  // namespace zelkor::test_support
