// SyncError: the error of a sync round or of one of its transport calls, either a transport
// failure with its text or an outbox error; its English text, and its conversion into the
// application error. A plain immutable value owning its text.
// Thread contract: pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/app_error.h"
#include "core/outbox.h"

namespace zelkor {

class SyncError {
 public:
  enum class Kind : std::uint8_t { transport, outbox };

  // A failed push, pull or acknowledge; `text` is the failure's own description.
  static SyncError transport(std::string text);
  // A failed push, pull or acknowledge with the call's own error (no connection, or the server's
  // refusal): the transport kind with the error's display text, keeping the error itself.
  static SyncError call_failed(AppError error);
  static SyncError outbox(OutboxError error);

  Kind kind() const { return kind_; }
  // The transport failure's text; empty for the outbox kind.
  const std::string& transport_text() const { return text_; }
  // The outbox error; meaningful for the outbox kind only.
  OutboxError outbox_error() const { return outbox_; }
  // The call's own error, when the failure kept one (see call_failed).
  const std::optional<AppError>& call_error() const { return call_error_; }

  bool operator==(const SyncError&) const = default;

 private:
  SyncError(Kind kind, std::string text, OutboxError outbox)
      : kind_(kind), text_(std::move(text)), outbox_(outbox) {}

  Kind kind_;
  std::string text_;
  OutboxError outbox_;
  std::optional<AppError> call_error_;
};

// "transport error: " + the text, or "outbox error: " + the outbox error's text.
std::string sync_error_text(const SyncError& error);

// An outbox error becomes `validation` with the outbox error's text; a transport failure becomes
// `network` with the failure's text unchanged. A failure that kept the call's error gives that
// error, so a refusal stays the server's answer and not a failed connection; only a coded
// refusal whose message is not Persian takes a Persian text naming the cause
// (kSyncCursorUnknownText for "invalid_cursor", kSyncRefusedText otherwise), the server's own
// words kept as its detail.
AppError core_error_to_app_error(SyncError error);

}  // namespace zelkor
