// Statements on documents and the outbox: the two transactions that write a document (or an
// order edit) together with its queued operation, the document lookup, local numbering, the
// daily offline amount, and the per-document outbox lookups (document states: document_states.h).
// Free functions on the shared Storage; each takes the store's lock for its one statement or
// transaction. A failure inside a transaction rolls it back: no partial rows remain. The
// functions taking a Connection run on a connection the caller already holds locked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "core/document_kind.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor {

// An audit row to write with a new document: its event and payload text, by the document's
// business and cashier, stamped with the store's clock.
struct DocumentAudit {
  std::string_view event;
  std::string_view payload_text;
};
// Writes the document ("pending", no server id) and its creating operation (creating_operation
// of its kind; a kind text the register does not write is queued as invoice.create) in one
// transaction, and the audit row when one is given in that same transaction (one commit). An
// audit row the store refuses does not undo the document: the document and its operation are
// committed and the audit's error is answered. Refused on a damaged store (check_writable).
Result<void> insert_document_with_outbox(Storage& storage, const LocalDocument& document,
                                         std::optional<DocumentAudit> audit = std::nullopt);
// Replaces an order's payload and total, sets it "pending" and queues the edit (its identifying
// fields and payload; the payload's text is made before the store's lock is taken and a value
// that cannot be written fails with the internal kind), in one transaction; validation
// kLocalOrderNotFoundText when no order of that business has the uuid. Refused on a damaged store.
Result<void> update_order_with_outbox(Storage& storage, std::int64_t business_id,
                                      std::string_view client_uuid, std::string_view payload,
                                      std::int64_t total, const OutboxEntry& operation);
Result<std::optional<LocalDocument>> load_local_document(Storage& storage, std::int64_t business_id,
                                                         std::string_view client_uuid);
// PREFIX-<device id up to its first "-">-<count of the business's documents of the kind + 1,
// at least six digits>; PREFIX is INV, EXP or ORD (also for a kind text the register does not
// write, whose documents are still the ones counted). The count comes from the running tallies
// (tallies.h), so it costs the same whatever the length of the history.
Result<std::string> next_local_number(Storage& storage, std::int64_t business_id,
                                      std::string_view device_id, DocumentKind kind);
Result<std::string> next_local_number(Storage& storage, std::int64_t business_id,
                                      std::string_view device_id, std::string_view kind);
std::string format_local_number(std::string_view kind, std::string_view device_id,
                                std::int64_t sequence);
// Sum of the absolute totals of the business's documents of that local date, every state.
Result<std::int64_t> daily_offline_amount(Storage& storage, std::int64_t business_id,
                                          std::string_view local_date);
Result<std::int64_t> count_unsent_for_document(Storage& storage, std::int64_t business_id,
                                               std::string_view client_uuid);
// The server version of the newest accepted operation of the document that has one.
Result<std::optional<std::string>> latest_server_version(Storage& storage, std::int64_t business_id,
                                                         std::string_view client_uuid);

}  // namespace zelkor
