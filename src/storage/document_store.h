// Statements on documents and the outbox: the two transactions that write a document (or an
// order edit) together with its queued operation, the document lookup, local numbering, the
// daily offline amount, and the per-document outbox lookups (document states: document_states.h).
// Free functions on the shared Storage; each takes the store's lock for its one statement or
// transaction. A failure inside a transaction rolls it back: no partial rows remain. The
// functions taking a Connection run on a connection the caller already holds locked.
// The row readers and the outbox insert are exported for the statements other layers run on a
// connection they hold (the sync run's outbox lists, the today report's documents).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "storage/records.h"
#include "storage/statement.h"
#include "storage/storage.h"

namespace zelkor {

// The 14 outbox columns in table order, for SELECTs that read OutboxRecord.
inline constexpr std::string_view kOutboxColumns =
    "client_uuid, business_id, device_id, user_id, kind, payload, base_version, "
    "client_created_at, status, attempts, last_error, server_id, server_version, processed_at";
// The 12 columns that read LocalDocument.
inline constexpr std::string_view kLocalDocumentColumns =
    "client_uuid, business_id, device_id, user_id, kind, local_number, payload, total, "
    "server_id, state, local_date, created_at";

// "SELECT " and kOutboxColumns followed by `rest` (from "\nFROM outbox" on).
std::string outbox_select(std::string_view rest);

DbResult<OutboxRecord> read_outbox_record(const Statement& row);
DbResult<LocalDocument> read_local_document(const Statement& row);
// The outbox rows a query of kOutboxColumns lists; its one parameter ?1 is the business.
Result<std::vector<OutboxRecord>> load_business_outbox_records(Storage& storage,
                                                               std::string_view sql,
                                                               std::int64_t business_id);
// Inserts a new "pending" operation from the record's first eight fields.
DbResult<void> insert_outbox_row(Connection& conn, const OutboxRecord& record);

// "order" -> "order.create", "expense" -> "expense.create", anything else -> "invoice.create".
std::string_view creating_operation_kind(std::string_view document_kind);

// Writes the document ("pending", no server id) and its creating operation in one transaction.
Result<void> insert_document_with_outbox(Storage& storage, const LocalDocument& document);
// Replaces an order's payload and total, sets it "pending" and queues the edit, in one
// transaction; "سفارش محلی یافت نشد." (validation) when no order of that business has the uuid.
Result<void> update_order_with_outbox(Storage& storage, std::int64_t business_id,
                                      std::string_view client_uuid, std::string_view payload,
                                      std::int64_t total, const OutboxRecord& operation);
Result<std::optional<LocalDocument>> load_local_document(Storage& storage, std::int64_t business_id,
                                                         std::string_view client_uuid);
// PREFIX-<device id up to its first "-">-<count of the business's documents of the kind + 1,
// at least six digits>.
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
