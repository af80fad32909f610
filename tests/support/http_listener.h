// A small HTTP/1.1 server on 127.0.0.1 over POSIX sockets: one accept thread and one thread per
// connection. Each connection carries one request (Content-Length bodies only) and gets one
// answer with "Connection: close", or is closed without an answer, possibly after a delay.
// While held (hold() until release()), the listener behaves like a stopped process to the
// requests its hold filter names: they are accepted and their heads read, but neither carried
// out nor answered until release; then each goes on where it stood.
// Ownership: the listener owns its sockets and threads; stop() (also run by the destructor)
// wakes every blocked thread, cuts delays and holds short and joins them all.
// Thread contract: the handler and the hold filter run on connection threads, several at once;
// they must be thread-safe. Every public member may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/result.h"
#include "http_message.h"

namespace zelkor::test_support {

// What to do with one request.
struct HttpReply {
  // stream: 200 with a JSON success envelope whose data is one text, `stream_size` bytes in all,
  // made while it is sent, so an answer far larger than memory can be sent; the sending stops
  // where the client stops reading.
  enum class Kind { respond, drop, stream };
  Kind kind = Kind::respond;
  HttpResponse response;               // for respond
  std::chrono::milliseconds delay{0};  // waited before answering or dropping
  std::uint64_t stream_size = 0;       // for stream
  bool stream_declared = true;         // for stream: a Content-Length, else the close ends the body
};

using HttpHandler = std::function<HttpReply(HttpRequest)>;

// Whether a request, known by its head alone (body not yet read), waits while the listener is
// held. None: every request does.
using HoldFilter = std::function<bool(const HttpRequest& head)>;

class HttpListener {
 public:
  static constexpr std::size_t kMaxHead = 64 * 1024;
  static constexpr std::size_t kMaxBody = 64 * 1024 * 1024;

  // Binds 127.0.0.1:port (0 picks a free port) and starts accepting. Ignores SIGPIPE for the
  // whole process.
  static Expected<std::unique_ptr<HttpListener>, std::string> start(std::uint16_t port,
                                                                    HttpHandler handler,
                                                                    HoldFilter hold_filter = {});
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  std::uint16_t port() const { return port_; }
  void stop();

  // From hold() on, a request the hold filter names waits before its body is read (so no
  // "100 Continue" either) and again before its answer is sent, including one whose handler was
  // already running; release() lets every waiting request go on. Both are idempotent.
  void hold();
  void release();
  bool held() const;
  // Requests waiting at the hold now.
  std::size_t waiting() const;
  // Waits until `count` requests wait at the hold; false when `limit` passes first.
  bool wait_for_waiting(std::size_t count, std::chrono::milliseconds limit) const;
  // Waits until every accepted connection has been served (answered or closed unanswered);
  // false when `limit` passes first.
  bool wait_until_idle(std::chrono::milliseconds limit) const;

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  HttpListener(int listen_fd, int wake_read, int wake_write, std::uint16_t port,
               HttpHandler handler, HoldFilter hold_filter);
  void accept_loop();
  void serve(int fd);
  void reap_finished();
  // Waits up to `delay`; true when the listener is stopping.
  bool wait_or_stop(std::chrono::milliseconds delay);
  // Waits while the listener is held; false when it is stopping.
  bool pass_hold();
  bool stopping() const;

  const int listen_fd_;
  const int wake_read_;
  const int wake_write_;
  const std::uint16_t port_;
  const HttpHandler handler_;
  const HoldFilter hold_filter_;
  std::thread accept_thread_;
  std::mutex stop_once_;  // serialises stop() callers

  mutable std::mutex mutex_;
  // Signalled when stopping_ turns true, held_ turns false, waiting_ or serving_ change.
  mutable std::condition_variable changed_;
  bool stopping_ = false;              // guarded by mutex_
  bool held_ = false;                  // guarded by mutex_
  std::size_t waiting_ = 0;            // requests waiting at the hold; guarded by mutex_
  std::size_t serving_ = 0;            // connections still being served; guarded by mutex_
  std::list<Connection> connections_;  // guarded by mutex_
};

}  // namespace zelkor::test_support
