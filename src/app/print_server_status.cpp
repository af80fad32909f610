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

}  // namespace zelkor
