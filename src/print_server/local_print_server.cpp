#include "print_server/local_print_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <vector>

#include "print_server/print_exchange.h"
#include "printing/cups_raw_printer.h"
#include "printing/print_settings_storage.h"

namespace zelkor {
namespace {

using IoClock = std::chrono::steady_clock;

constexpr int kListenBacklog = 128;
// After the answer, unread input is drained for at most this long and this much, so closing
// does not reset the connection before the client has read the answer.
constexpr std::chrono::milliseconds kLingerTime{2000};
constexpr std::size_t kLingerBytes = 4 * 1024 * 1024;
// Time kept back at the end of a request for writing its answer after the print.
constexpr std::chrono::milliseconds kAnswerTime{1000};

std::string errno_text(int error) { return std::strerror(error); }

int remaining_ms(IoClock::time_point deadline, std::chrono::milliseconds cap) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - IoClock::now());
  return static_cast<int>(std::max<std::int64_t>(0, std::min(left, cap).count()));
}

// Waits until `fd` is ready for `events`, the wake pipe fires, or the time is up.
// Gives an error text unless `fd` is ready.
Expected<void, std::string> wait_ready(int fd, short events, int wake_fd, int timeout_ms) {
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {wake_fd, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    if (fds[1].revents != 0) return fail(std::string("the server is stopping"));
    if (ready == 0) return fail(errno_text(ETIMEDOUT));
    return {};
  }
}

// The reason a connection ended that was closed to make room for a newer one.
constexpr std::string_view kEvictedReason = "closed to make room for a newer connection";

class SocketSource final : public ByteSource {
 public:
  SocketSource(int fd, int wake_fd, std::chrono::milliseconds io_timeout,
               IoClock::time_point deadline, const std::atomic<bool>& evicted,
               std::function<void()> on_head, std::function<void()> on_body)
      : fd_(fd),
        wake_fd_(wake_fd),
        io_timeout_(io_timeout),
        deadline_(deadline),
        evicted_(evicted),
        on_head_(std::move(on_head)),
        on_body_(std::move(on_body)) {}

  void head_complete() override { on_head_(); }
  void body_complete() override { on_body_(); }

  Expected<std::size_t, std::string> read(std::span<std::uint8_t> out) override {
    for (;;) {
      ZELKOR_TRY_VOID(wait_ready(fd_, POLLIN, wake_fd_, remaining_ms(deadline_, io_timeout_)));
      // An evicted connection reads as ended by its client; it must not be taken for one.
      if (evicted_.load()) return fail(std::string(kEvictedReason));
      const ssize_t got = ::recv(fd_, out.data(), out.size(), 0);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        return fail(errno_text(errno));
      }
    }
  }

 private:
  int fd_;
  int wake_fd_;
  std::chrono::milliseconds io_timeout_;
  IoClock::time_point deadline_;
  const std::atomic<bool>& evicted_;
  std::function<void()> on_head_;
  std::function<void()> on_body_;
};

Expected<void, std::string> send_all(int fd, std::string_view data, int wake_fd,
                                     std::chrono::milliseconds io_timeout,
                                     IoClock::time_point deadline) {
  while (!data.empty()) {
    ZELKOR_TRY_VOID(wait_ready(fd, POLLOUT, wake_fd, remaining_ms(deadline, io_timeout)));
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return fail(errno_text(errno));
    }
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

// Half-closes and reads what the client still sends, bounded in time and size, so that closing
// does not reset the connection before the client has read the answer.
void linger(int fd, int wake_fd) {
  ::shutdown(fd, SHUT_WR);
  const auto until = IoClock::now() + kLingerTime;
  std::size_t drained = 0;
  char sink[16384];
  while (drained < kLingerBytes) {
    if (!wait_ready(fd, POLLIN, wake_fd, remaining_ms(until, kLingerTime))) break;
    const ssize_t got = ::recv(fd, sink, sizeof sink, 0);
    if (got <= 0) break;
    drained += static_cast<std::size_t>(got);
  }
}

}  // namespace

Expected<std::unique_ptr<LocalPrintServer>, std::string> LocalPrintServer::start(
    std::uint16_t port, std::shared_ptr<PrintSettingsSource> settings,
    std::shared_ptr<RawPrinter> printer, LocalPrintServerOptions options) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const auto bind_failure = [&](int error) {
    return "local print server could not bind " + address + ": " + errno_text(error);
  };
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return fail(bind_failure(errno));
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  socklen_t length = sizeof addr;
  int wake[2] = {-1, -1};
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, kListenBacklog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0 ||
      ::pipe2(wake, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(bind_failure(error));
  }
  return std::unique_ptr<LocalPrintServer>(
      new LocalPrintServer(fd, wake[0], wake[1], ntohs(addr.sin_port), std::move(settings),
                           std::move(printer), std::move(options)));
}

LocalPrintServer::LocalPrintServer(int listen_fd, int wake_read, int wake_write, std::uint16_t port,
                                   std::shared_ptr<PrintSettingsSource> settings,
                                   std::shared_ptr<RawPrinter> printer,
                                   LocalPrintServerOptions options)
    : listen_fd_(listen_fd),
      wake_read_(wake_read),
      wake_write_(wake_write),
      port_(port),
      settings_(std::move(settings)),
      printer_(std::move(printer)),
      options_(std::move(options)),
      print_slots_(options_.max_prints) {
  accept_thread_ = std::thread([this] { accept_loop(); });
}

LocalPrintServer::~LocalPrintServer() {
  stop();
  ::close(listen_fd_);
  ::close(wake_read_);
  ::close(wake_write_);
}

void LocalPrintServer::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  // The pipe stays readable from now on: every poll of every thread sees it.
  const char byte = 1;
  (void)!::write(wake_write_, &byte, 1);
  if (accept_thread_.joinable()) accept_thread_.join();
  // The accept thread is gone, so no connection thread starts any more: every one is joined, and
  // none touches the server after stop() returns.
  std::map<std::thread::id, std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
    finished_.clear();
  }
  for (auto& [id, thread] : connections) thread.join();
}

void LocalPrintServer::join_finished_connections() {
  std::vector<std::thread> done;
  {
    std::lock_guard lock(mutex_);
    for (const std::thread::id id : finished_) {
      const auto found = connections_.find(id);
      if (found == connections_.end()) continue;
      done.push_back(std::move(found->second));
      connections_.erase(found);
    }
    finished_.clear();
  }
  for (std::thread& thread : done) thread.join();
}

void LocalPrintServer::log(std::string_view line) const {
  if (options_.log) {
    options_.log(line);
  } else {
    std::cerr << line << '\n';
  }
}

void LocalPrintServer::accept_loop() {
  // After a failed accept: waits the retry pause; true when the server is stopping meanwhile.
  const auto pause_or_stop = [this] {
    pollfd wake = {wake_read_, POLLIN, 0};
    return ::poll(&wake, 1, static_cast<int>(options_.accept_retry_pause.count())) > 0;
  };
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      log("local print accept failed: " + errno_text(errno));
      if (pause_or_stop()) return;
      continue;
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      const int error = errno;
      if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) continue;
      log("local print accept failed: " + errno_text(error));
      if (pause_or_stop()) return;
      continue;
    }
    join_finished_connections();
    auto evicted = std::make_shared<std::atomic<bool>>(false);
    bool admitted = false;
    {
      std::lock_guard lock(mutex_);
      // The evicted connection's thread ends at once; until it has, one more place is in use.
      admitted = active_ < options_.max_connections || evict_oldest_waiting();
      if (admitted) {
        ++active_;
        waiting_.push_back(WaitingConnection{fd, evicted, ClientWait::head});
      }
    }
    if (!admitted) {
      ::close(fd);  // beyond the cap with every place past its head: closed unanswered
      continue;
    }
    try {
      // The thread starts only once it is registered, so it is always there to be joined.
      std::lock_guard lock(mutex_);
      std::thread thread([this, fd, evicted] { run_connection(fd, evicted); });
      const std::thread::id id = thread.get_id();
      connections_.emplace(id, std::move(thread));
    } catch (const std::system_error& e) {
      // No thread for this one: close it and keep serving the next.
      stop_waiting(fd);
      ::close(fd);
      log(std::string("local print request failed: ") + e.what());
      std::lock_guard lock(mutex_);
      --active_;
    }
  }
}

bool LocalPrintServer::evict_oldest_waiting() {
  for (const ClientWait wait : {ClientWait::answer_read, ClientWait::head, ClientWait::body}) {
    const auto oldest = std::find_if(waiting_.begin(), waiting_.end(),
                                     [wait](const WaitingConnection& c) { return c.wait == wait; });
    if (oldest == waiting_.end()) continue;
    oldest->evicted->store(true);
    // Its thread still owns the descriptor (it leaves waiting_ before closing it): this only
    // wakes the thread, which ends without an answer (or, answered, stops lingering).
    ::shutdown(oldest->fd, SHUT_RDWR);
    waiting_.erase(oldest);
    return true;
  }
  return false;
}

void LocalPrintServer::wait_on_client(int fd, const std::shared_ptr<std::atomic<bool>>& evicted,
                                      ClientWait wait) {
  std::lock_guard lock(mutex_);
  waiting_.remove_if([fd](const WaitingConnection& waiting) { return waiting.fd == fd; });
  // An evicted connection has given its place for good.
  if (!evicted->load()) waiting_.push_back(WaitingConnection{fd, evicted, wait});
}

void LocalPrintServer::stop_waiting(int fd) {
  std::lock_guard lock(mutex_);
  waiting_.remove_if([fd](const WaitingConnection& waiting) { return waiting.fd == fd; });
}

void LocalPrintServer::run_connection(int fd, std::shared_ptr<std::atomic<bool>> evicted) {
  serve_connection(fd, evicted);
  // The connection's own objects are gone by now; this is its last touch of the server.
  std::lock_guard lock(mutex_);
  --active_;
  finished_.push_back(std::this_thread::get_id());
}

void LocalPrintServer::serve_connection(int fd, const std::shared_ptr<std::atomic<bool>>& evicted) {
  const auto deadline = IoClock::now() + options_.request_deadline;
  // Until its print begins, the connection waits on its client for its head, then its body.
  SocketSource source(
      fd, wake_read_, options_.io_timeout, deadline, *evicted,
      [this, fd, &evicted] { wait_on_client(fd, evicted, ClientWait::body); },
      [this, fd] { stop_waiting(fd); });
  // The print ends early enough for its answer, failure or not, to go out by the deadline.
  const auto print_deadline = deadline - std::min(kAnswerTime, options_.request_deadline / 4);
  SlottedPrinter printer(print_slots_, *printer_, print_deadline);
  std::string failure;
  try {
    auto answer = answer_print_request(source, *settings_, printer);
    if (!answer) {
      failure = std::move(answer.error());
    } else if (auto sent =
                   send_all(fd, render_answer(*answer), wake_read_, options_.io_timeout, deadline);
               !sent) {
      failure = std::move(sent.error());
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure.empty()) {
    // Answered: lingering waits on the client alone, and gives its place first.
    wait_on_client(fd, evicted, ClientWait::answer_read);
    linger(fd, wake_read_);
    stop_waiting(fd);
    ::close(fd);
  } else {
    stop_waiting(fd);
    ::close(fd);
    // Making room for a newer connection is the server's own doing, not a failure.
    if (!evicted->load()) log("local print request failed: " + failure);
  }
}

}  // namespace zelkor
