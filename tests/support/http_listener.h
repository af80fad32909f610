// A small HTTP/1.1 server on 127.0.0.1 over POSIX sockets: one accept thread and one thread per
// connection. Each connection carries one request (Content-Length bodies only) and gets one
// answer with "Connection: close", or is closed without an answer, possibly after a delay.
// Ownership: the listener owns its sockets and threads; stop() (also run by the destructor)
// wakes every blocked thread, cuts delays short and joins them all.
// Thread contract: the handler runs on connection threads, several at once; it must be
// thread-safe. port() and stop() may be called from any thread.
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
  enum class Kind { respond, drop };
  Kind kind = Kind::respond;
  HttpResponse response;               // for respond
  std::chrono::milliseconds delay{0};  // waited before answering or dropping
};

using HttpHandler = std::function<HttpReply(HttpRequest)>;

class HttpListener {
 public:
  static constexpr std::size_t kMaxHead = 64 * 1024;
  static constexpr std::size_t kMaxBody = 64 * 1024 * 1024;

  // Binds 127.0.0.1:port (0 picks a free port) and starts accepting. Ignores SIGPIPE for the
  // whole process.
  static Expected<std::unique_ptr<HttpListener>, std::string> start(std::uint16_t port,
                                                                    HttpHandler handler);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  std::uint16_t port() const { return port_; }
  void stop();

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  HttpListener(int listen_fd, int wake_read, int wake_write, std::uint16_t port,
               HttpHandler handler);
  void accept_loop();
  void serve(int fd);
  void reap_finished();
  // Waits up to `delay`; true when the listener is stopping.
  bool wait_or_stop(std::chrono::milliseconds delay);
  bool stopping() const;

  const int listen_fd_;
  const int wake_read_;
  const int wake_write_;
  const std::uint16_t port_;
  const HttpHandler handler_;
  std::thread accept_thread_;
  std::mutex stop_once_;  // serialises stop() callers

  mutable std::mutex mutex_;
  std::condition_variable stop_cv_;    // signalled when stopping_ turns true
  bool stopping_ = false;              // guarded by mutex_
  std::list<Connection> connections_;  // guarded by mutex_
};

}  // namespace zelkor::test_support
