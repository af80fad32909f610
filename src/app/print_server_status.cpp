/*
 * Keeps the print server's last bind failure and the print threads' retry under one mutex;
 * note_serving clears the failure, so retry does nothing once a server serves.
 */
#include "app/print_server_status.h"

#include <utility>

namespace zelkor {

void PrintServerStatus::note_serving() {
  std::lock_guard lock(mutex_);
  failure_.reset();
}

void PrintServerStatus::note_failure(PrintServerFailure failure) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(failure);
}

std::optional<PrintServerFailure> PrintServerStatus::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void PrintServerStatus::set_retry(std::function<void(std::uint16_t)> retry) {
  std::lock_guard lock(mutex_);
  retry_ = std::move(retry);
}

void PrintServerStatus::retry(std::uint16_t port) const {
  // The retry is copied under the lock and called after it is released, because a start reports
  // back through note_serving or note_failure, which take this same mutex.
  std::function<void(std::uint16_t)> retry;
  {
    std::lock_guard lock(mutex_);
    if (!failure_) return;
    retry = retry_;
  }
  if (retry) retry(port);
}

}  // namespace zelkor
