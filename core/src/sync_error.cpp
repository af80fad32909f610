#include "core/sync_error.h"

#include <utility>

namespace zelkor {

SyncError SyncError::transport(std::string text) {
  return SyncError(Kind::transport, std::move(text), OutboxError::not_found);
}

SyncError SyncError::outbox(OutboxError error) { return SyncError(Kind::outbox, {}, error); }

std::string sync_error_text(const SyncError& error) {
  switch (error.kind()) {
    case SyncError::Kind::transport:
      return "transport error: " + error.transport_text();
    case SyncError::Kind::outbox:
      return "outbox error: " + std::string(outbox_error_text(error.outbox_error()));
  }
  return "transport error: " + error.transport_text();
}

AppError core_error_to_app_error(SyncError error) {
  switch (error.kind()) {
    case SyncError::Kind::outbox:
      return AppError::validation(std::string(outbox_error_text(error.outbox_error())));
    case SyncError::Kind::transport:
      break;
  }
  return AppError::network(error.transport_text());
}

}  // namespace zelkor
