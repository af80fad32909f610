// LocalPrintServer: the HTTP/1.1 print server on 127.0.0.1. One accept thread and one thread per
// connection, each joined: the ended ones by the accept thread as it goes, the rest by stop().
// Each connection carries one request and one answer and is closed. When every place is taken,
// a new connection takes the place of one that is waiting on its client, so that no client, by
// however many connections it opens and however slowly it sends, can shut out a print: first of
// one already answered (lingering until its client closes), else of one still waiting for its
// head (a browser's spare connection, a program that opens and never sends), else of one still
// reading a print's body; within each, the one that has waited longest. One not yet answered
// is closed unanswered, having printed nothing. Only a connection whose print is running (then
// its answer written) keeps its place whatever comes; those are bounded by max_prints, below
// max_connections.
// Ownership: the server owns its listening socket, its wake pipe and its threads; it shares the
// settings source and the printer with the rest of the program. stop() (also run by the
// destructor) wakes every thread blocked on a socket and returns once all of them have ended; a
// thread in the middle of a print ends with that print, by the request's deadline. The program's
// server is owned by PrintThreads (app/print_threads.h).
// Thread contract: the connection counters and threads are guarded by mutex_, the count of running
// prints by print_slots_ itself; port() and stop() may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "print_server/print_slots.h"
#include "printing/print_settings_meta.h"
#include "printing/raw_printer.h"
#include "storage/storage.h"

namespace zelkor {

struct LocalPrintServerOptions {
  // Each single read or write of a connection.
  std::chrono::milliseconds io_timeout{10000};
  // A whole request, from accept to the answer written, the print included: a print that
  // stalls is given up in time for its failure to be answered.
  std::chrono::milliseconds request_deadline{30000};
  // Pause after a failed accept, so a process out of file handles does not spin.
  std::chrono::milliseconds accept_retry_pause{200};
  // Connections served at once. Beyond them, a connection waiting on its client is closed
  // unanswered to make room (see above); when every one is printing, the new one is closed.
  std::size_t max_connections = 64;
  // Prints run at once; the ones beyond are answered with a failure straight away, so stalled
  // prints never hold every connection.
  std::size_t max_prints = 16;
  // Where the failure lines go (no line end included); standard error when empty.
  std::function<void(std::string_view)> log;
};

class LocalPrintServer {
 public:
  // Binds 127.0.0.1:port (0 picks a free port, for tests) and starts accepting. Ignores
  // SIGPIPE for the whole process. The failure is the bind failure line.
  static Expected<std::unique_ptr<LocalPrintServer>, std::string> start(
      std::uint16_t port, std::shared_ptr<PrintSettingsSource> settings,
      std::shared_ptr<RawPrinter> printer, LocalPrintServerOptions options = {});

  ~LocalPrintServer();
  LocalPrintServer(const LocalPrintServer&) = delete;
  LocalPrintServer& operator=(const LocalPrintServer&) = delete;

  std::uint16_t port() const { return port_; }
  void stop();

 private:
  LocalPrintServer(int listen_fd, int wake_read, int wake_write, std::uint16_t port,
                   std::shared_ptr<PrintSettingsSource> settings,
                   std::shared_ptr<RawPrinter> printer, LocalPrintServerOptions options);
  // What a connection waiting on its client waits for, in the order they give their place.
  enum class ClientWait : std::uint8_t { answer_read, head, body };
  // A connection waiting on its client, and whether it was closed for a newer one.
  struct WaitingConnection {
    int fd = -1;
    std::shared_ptr<std::atomic<bool>> evicted;
    ClientWait wait = ClientWait::head;
  };

  void accept_loop();
  // A connection thread's body: serves the connection, then marks the thread finished.
  void run_connection(int fd, std::shared_ptr<std::atomic<bool>> evicted);
  void serve_connection(int fd, const std::shared_ptr<std::atomic<bool>>& evicted);
  // The connection now waits on its client for `wait`, counted from now; nothing once evicted.
  void wait_on_client(int fd, const std::shared_ptr<std::atomic<bool>>& evicted, ClientWait wait);
  // The connection no longer waits on its client (its print runs, or it ends): never evicted
  // after.
  void stop_waiting(int fd);
  // Accept thread, under mutex_: closes the connection that gives its place first (see above);
  // false when none is waiting on its client.
  bool evict_oldest_waiting();
  // Joins the connection threads that have ended (accept thread).
  void join_finished_connections();
  void log(std::string_view line) const;

  const int listen_fd_;
  const int wake_read_;  // readable once stop() has begun
  const int wake_write_;
  const std::uint16_t port_;
  const std::shared_ptr<PrintSettingsSource> settings_;
  const std::shared_ptr<RawPrinter> printer_;
  const LocalPrintServerOptions options_;
  PrintSlots print_slots_;

  std::mutex mutex_;
  std::size_t active_ = 0;  // guarded by mutex_: connections admitted and not yet served
  bool stopped_ = false;    // guarded by mutex_
  // guarded by mutex_: every connection thread not yet joined, and those of them that ended
  std::map<std::thread::id, std::thread> connections_;
  std::vector<std::thread::id> finished_;
  // guarded by mutex_: the admitted connections waiting on their client, in the order they began
  // to wait for what they wait for; a connection leaves it before its descriptor is closed, so an
  // eviction never touches another's
  std::list<WaitingConnection> waiting_;
  std::thread accept_thread_;
};

}  // namespace zelkor
