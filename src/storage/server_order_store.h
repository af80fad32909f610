// Statements of the orders pulled from the server: a local order document taking the server's
// copy of its payload and id (with its state refreshed in the same transaction), and the
// server_orders row kept for every pulled order.
// Free functions on the shared Storage; each takes the store's lock for its one statement or
// transaction (a failure inside the transaction rolls it back).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "storage/storage.h"

namespace zelkor {

// Replaces the payload and server id of the business's document with that uuid, and its total
// when one is given (the server's copy the register follows), then brings its state in line with
// its operations (refresh_document_states_on), in one transaction. No such document changes
// nothing.
Result<void> write_pulled_order_document(Storage& storage, std::int64_t business_id,
                                         std::string_view client_uuid,
                                         std::string_view payload_text,
                                         std::optional<std::int64_t> server_id,
                                         std::optional<std::int64_t> total);

// One pulled order as server_orders keeps it.
struct ServerOrderRow {
  std::int64_t business_id = 0;
  std::string client_uuid;
  std::int64_t server_id = 0;
  std::string status;
  std::int64_t total = 0;
  bool settled = false;
  std::string version;
  std::string updated_at;
};
// The newest version of the order the register knows: its server_orders row's, or the one the
// server gave the newest accepted operation of the document (its creation or an edit), whichever
// counts higher (newer_version); empty when neither is known.
Result<std::string> held_order_version(Storage& storage, std::int64_t business_id,
                                       std::string_view client_uuid);

// Creates the row of (business_id, client_uuid) or replaces every other column of it.
Result<void> upsert_server_order(Storage& storage, const ServerOrderRow& row);

// The lines of the order as the server last accepted them from this register: the payload text
// of the newest "order.create" or "order.update" row of the order in "synced" or "duplicate",
// with its kind. None when the server has accepted neither.
struct AcceptedOrderLines {
  std::string kind;
  std::string payload;
};
Result<std::optional<AcceptedOrderLines>> latest_accepted_order_lines(Storage& storage,
                                                                      std::int64_t business_id,
                                                                      std::string_view client_uuid);

// Replaces the payload and the total of the business's order with that uuid (the server's order
// taking the place of an edit it refused), then brings its state in line with its operations, in
// one transaction. No such order changes nothing.
Result<void> write_order_as_server_has_it(Storage& storage, std::int64_t business_id,
                                          std::string_view client_uuid,
                                          std::string_view payload_text, std::int64_t total);

// An order whose edit of lines the server answered "failed" (it goes again every sync, and what
// was queued behind it waits): its uuid, the server's words, how many of its later changes wait
// behind it and whether its settlement is among them.
struct StuckOrderEdit {
  std::string order_uuid;
  std::string last_error;
  std::int64_t waiting = 0;
  bool settle_waiting = false;
};
Result<std::vector<StuckOrderEdit>> stuck_order_edits(Storage& storage, std::int64_t business_id);

// The server's order kept over an edit of lines the server answers "failed": the order's edits of
// lines from its first failed one on (that one, and every later one still queued or failed, which
// carry its lines on) become conflicts with `ended_text`, sent no more; the order takes
// `payload_text` and `total`; the audit row is written; the order's state is brought in line with
// its operations. One transaction: all or none. Gives how many edits were ended; with none (the
// order has no failed edit) nothing is written.
struct KeptServerOrder {
  std::int64_t business_id = 0;
  std::string client_uuid;
  std::string ended_text;
  std::string payload_text;
  std::int64_t total = 0;
  std::int64_t user_id = 0;
  std::string audit_event;
  std::string audit_payload_text;
  std::string created_at;
};
Result<std::int64_t> keep_server_order_rows(Storage& storage, const KeptServerOrder& kept);

// The uuids of the business's orders whose newest "order.update" the server refused
// ("conflict"), in no particular order.
Result<std::vector<std::string>> orders_with_refused_edit(Storage& storage,
                                                          std::int64_t business_id);

}  // namespace zelkor
