// PrintServerStatus: what the commands know of the local print server: the port it could not
// bind at its last start with the failure line, none while it serves or before it has started.
// The register works without the server; the printer settings show the failure so that a
// manager can choose another port.
// A server that could not bind is started again on the port a manager saves next: the print
// threads leave a retry here while they run.
// Ownership: shared by the command services (read by the print settings commands) and the print
// threads (written when they start the server). The retry holds what it starts by reference
// count, so it never outlives its objects.
// Thread contract: any thread; the one mutex guards the failure and the retry, and the retry is
// called outside it.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace zelkor {

struct PrintServerFailure {
  std::uint16_t port = 0;
  std::string detail;  // the bind failure line, in the system's words
  bool operator==(const PrintServerFailure&) const = default;
};

class PrintServerStatus {
 public:
  void note_serving();
  void note_failure(PrintServerFailure failure);
  std::optional<PrintServerFailure> failure() const;

  // Set by the print threads while they run; an empty function takes it away.
  void set_retry(std::function<void(std::uint16_t)> retry);
  // After a failed bind, starts the print server on `port`; nothing while it serves or while no
  // print threads run.
  void retry(std::uint16_t port) const;

 private:
  mutable std::mutex mutex_;
  std::optional<PrintServerFailure> failure_;  // guarded by mutex_
  std::function<void(std::uint16_t)> retry_;   // guarded by mutex_
};

}  // namespace zelkor
