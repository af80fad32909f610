// The rows of the store as the statements read and write them: the device session, a cashier's
// PIN row, a local document, a menu item and a recent audit entry. An outbox row is the core's
// OutboxEntry (core/outbox.h).
// Plain values without locks; each is owned by whoever holds it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/document_kind.h"
#include "core/document_state.h"
#include "core/outbox.h"

namespace zelkor {

// The one row of device_session (id 1). updated_at is written by every save and never read.
struct DeviceSession {
  std::int64_t business_id = 0;
  std::string device_uuid;
  std::int64_t user_id = 0;
  std::string user_name;
  std::string token;  // bearer token of the server API
  // The stored permit; stored text that is not JSON loads as the empty object.
  nlohmann::json lease_json = nlohmann::json::object();
  std::int64_t last_counter = 0;
  std::string last_server_time;
  std::optional<std::string> last_sync_at;  // a save with none keeps the stored one
  std::optional<std::string> cursor;        // a save with none keeps the stored one
  bool operator==(const DeviceSession&) const = default;
};

struct PinRecord {
  std::int64_t business_id = 0;
  std::int64_t user_id = 0;
  std::string user_name;
  std::string pin_hash;  // PHC string
  std::uint32_t failures = 0;
  std::optional<std::int64_t> locked_until;  // Unix seconds
  bool operator==(const PinRecord&) const = default;
};

// An order, invoice or expense made on this register.
struct LocalDocument {
  std::string client_uuid;
  std::int64_t business_id = 0;
  std::string device_id;
  std::int64_t user_id = 0;
  DocumentKind kind = DocumentKind::order;
  std::string other_kind;  // the stored text of an other kind, written back unchanged
  std::string local_number;
  std::string payload;  // JSON text
  std::int64_t total = 0;
  // No column of its own: absent when loaded; on insert it becomes the outbox row's base_version.
  std::optional<std::string> base_version;
  std::optional<std::int64_t> server_id;
  // A new document is written pending whatever this holds. A stored text outside the four
  // states reads as pending, as an outbox status does.
  DocumentState state = DocumentState::pending;
  std::string local_date;  // "YYYY-MM-DD" at +03:30
  std::string created_at;
  bool operator==(const LocalDocument&) const = default;
};

// The text the document's kind column holds: the kind's own text, or the kept text of an other
// kind.
std::string_view stored_kind_text(const LocalDocument& document);
// Sets the kind from a stored text: a kind the register writes, else other keeping the text.
void set_stored_kind(LocalDocument& document, std::string_view text);

struct MenuItem {
  std::int64_t id = 0;
  std::string name;
  std::string category;
  std::int64_t price = 0;
  bool is_active = true;  // stored 1; any other stored integer reads as false
  std::string version;    // empty when none is known
  bool operator==(const MenuItem&) const = default;
};

struct AuditRecord {
  std::string event;
  std::string payload;  // JSON text
  std::string created_at;
  bool operator==(const AuditRecord&) const = default;
};

}  // namespace zelkor
