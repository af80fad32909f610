// LocalPrintServer: the HTTP/1.1 print server on 127.0.0.1. One accept thread and one thread per
// connection, each joined: the ended ones by the accept thread as it goes, the rest by stop().
// Each connection carries one request and one answer and is closed. When every place is taken,
// a new connection takes the place of the one that has waited longest for its head to come:
// idle connections (a browser's spare ones, a program that opens and never sends) can never shut
// out a print.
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
  // Connections served at once. Beyond them, the connection waiting longest for its head is
  // closed unanswered to make room; when none is waiting for its head, the new one is closed.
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
  // A connection still waiting for its request's head, and whether it was closed for a newer one.
  struct WaitingHead {
    int fd = -1;
    std::shared_ptr<std::atomic<bool>> evicted;
  };

  void accept_loop();
  // A connection thread's body: serves the connection, then marks the thread finished.
  void run_connection(int fd, std::shared_ptr<std::atomic<bool>> evicted);
  void serve_connection(int fd, const std::shared_ptr<std::atomic<bool>>& evicted);
  // The connection's head has come (or it ends): it no longer waits, and is never evicted after.
  void stop_waiting(int fd);
  // Accept thread, under mutex_: closes the connection that has waited longest for its head;
  // false when none is waiting.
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
  // guarded by mutex_: the admitted connections whose head has not come, oldest first; a
  // connection leaves it before its descriptor is closed, so an eviction never touches another's
  std::list<WaitingHead> waiting_heads_;
  std::thread accept_thread_;
};

}  // namespace zelkor
