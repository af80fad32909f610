// PrintServerStatus: what the commands know of the local print server: the port it could not
// bind at its last start with the failure line, none while it serves or before it has started.
// The register works without the server; the printer settings show the failure so that a
// manager can choose another port.
// Ownership: shared by the command services (read by the print settings commands) and the print
// threads (written when they start the server).
// Thread contract: any thread; the one mutex guards the failure.
#pragma once

#include <cstdint>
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

 private:
  mutable std::mutex mutex_;
  std::optional<PrintServerFailure> failure_;  // guarded by mutex_
};

}  // namespace zelkor
