// PrintThreads: the owner of the program's two print services on the shared store: the local
// print server (its accept thread and its connection threads) and the cloud print worker thread.
// Every thread it starts is joined by stop() (also run by the destructor), and none of them
// outlives the objects it uses: the store and the printer are held by reference count, and the
// threads capture nothing of an object that can end before them. The cashier program keeps its
// one PrintThreads to the end of the process, which ends without running destructors, so the
// threads are never stopped under the program's feet; tests start and stop them freely.
// A print server that cannot bind its port is not a failure of the start: the register works
// without it, the failure line goes to standard error and is kept for the printer settings
// (server_failure, and the shared status the print settings commands read). While the threads
// run, the status can start the server again on another port (a manager saved one); the server's
// place is shared with that retry, so the retry never outlives it, and stop() ends both.
// Thread contract: start, stop and the destructor from one thread at a time; server_failure,
// server_port and the status's retry from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/print_server_status.h"
#include "core/result.h"
#include "print_server/local_print_server.h"
#include "printing/raw_printer.h"
#include "storage/storage.h"

namespace zelkor {

struct PrintThreadsOptions {
  std::string api_base;  // the server the cloud print worker claims jobs from
  // The local print server's port; by default the stored print settings' port.
  std::optional<std::uint16_t> port;
  // The printer both print; by default the system's print service.
  std::shared_ptr<RawPrinter> printer;
  // Where the failure lines go; standard error when empty.
  std::function<void(std::string_view)> log;
  // Told whether the print server serves or could not bind; by start_print_threads the command
  // services' status.
  std::shared_ptr<PrintServerStatus> status;
};

class PrintThreads {
 public:
  // Starts both. Fails only when the system refuses a thread (its description); nothing is left
  // running then.
  static Expected<std::unique_ptr<PrintThreads>, std::string> start(std::shared_ptr<Storage> store,
                                                                    PrintThreadsOptions options);
  ~PrintThreads();
  PrintThreads(const PrintThreads&) = delete;
  PrintThreads& operator=(const PrintThreads&) = delete;

  // Stops the print server (its threads joined) and the cloud print worker (woken from its pause;
  // a claim or print under way ends first, within the client's time-outs), and joins it.
  void stop();

  // The print server's bind failure line; none while it serves.
  std::optional<std::string> server_failure() const;
  // The port the print server listens on; none when it could not bind.
  std::optional<std::uint16_t> server_port() const;

 private:
  struct ServerSlot;

  PrintThreads() = default;
  // The cloud print worker's pause: false once stop() has begun.
  bool pause(std::chrono::seconds length);

  std::shared_ptr<ServerSlot> server_;  // set by start; shared with the status's retry
  std::shared_ptr<PrintServerStatus> status_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // guarded by mutex_
  std::thread cloud_worker_;
};

}  // namespace zelkor
