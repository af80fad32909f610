/*
 * Turns sync failures into text and into application errors. A SyncError is either a transport
 * failure, which may keep the AppError of a failed call, or an outbox failure carrying an
 * OutboxError. sync_error_text gives a log-style line for either kind. core_error_to_app_error
 * maps outbox failures to validation errors and plain transport text to network errors, and
 * rewrites server-coded refusals into standard sync texts unless they are already told in Persian.
 */
#include "core/sync_error.h"

#include <utility>

#include "core/core_texts.h"
#include "core/text.h"

namespace zelkor {

SyncError SyncError::transport(std::string text) {
  return SyncError(Kind::transport, std::move(text), OutboxError::not_found);
}

// The AppError is kept whole beside its text so that core_error_to_app_error can hand back the
// server's own refusal rather than only its words.
SyncError SyncError::call_failed(AppError error) {
  SyncError failure(Kind::transport, app_error_text(error), OutboxError::not_found);
  failure.call_error_ = std::move(error);
  return failure;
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
  // A transport failure with no kept call error has only its text, so it becomes a network error.
  // One that came from a call keeps that call's kind, code, details and status.
  if (!error.call_error()) return AppError::network(error.transport_text());
  AppError refusal = *error.call_error();
  // A coded refusal told in the server's own Persian words stays as it is.
  if (refusal.kind() != ErrorKind::server_coded ||
      (refusal.detail().empty() && reads_as_persian(refusal.payload()))) {
    return refusal;
  }
  std::string text(refusal.server_code() == "invalid_cursor" ? kSyncCursorUnknownText
                                                             : kSyncRefusedText);
  std::string detail = refusal.detail().empty() ? refusal.payload() : refusal.detail();
  return AppError::server_coded(std::move(text), refusal.server_code(), refusal.details(),
                                refusal.http_status())
      .with_detail(std::move(detail));
}

}  // namespace zelkor
