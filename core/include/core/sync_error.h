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
  // A push, pull or acknowledge the server answered and refused: the transport kind with the
  // refusal's display text, keeping the refusal itself.
  static SyncError refused(AppError refusal);
  static SyncError outbox(OutboxError error);

  Kind kind() const { return kind_; }
  // The transport failure's text; empty for the outbox kind.
  const std::string& transport_text() const { return text_; }
  // The outbox error; meaningful for the outbox kind only.
  OutboxError outbox_error() const { return outbox_; }
  // The server's refusal, when the failure was one (see refused).
  const std::optional<AppError>& refusal() const { return refusal_; }

  bool operator==(const SyncError&) const = default;

 private:
  SyncError(Kind kind, std::string text, OutboxError outbox)
      : kind_(kind), text_(std::move(text)), outbox_(outbox) {}

  Kind kind_;
  std::string text_;
  OutboxError outbox_;
  std::optional<AppError> refusal_;
};

// "transport error: " + the text, or "outbox error: " + the outbox error's text.
std::string sync_error_text(const SyncError& error);

// An outbox error becomes `validation` with the outbox error's text; a transport failure becomes
// `network` with the failure's text unchanged. A refusal stays the server's answer, not a
// failed connection: its own error, except a coded refusal whose message is not Persian, which
// takes a Persian text naming the cause (kSyncCursorUnknownText for "invalid_cursor",
// kSyncRefusedText otherwise) with the server's message after it in brackets.
AppError core_error_to_app_error(SyncError error);

}  // namespace zelkor
