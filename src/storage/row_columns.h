// The column lists and row readers that the store's own statement files share, so every
// statement that reads an outbox row or a local document reads the same columns the same way.
// Only for the files of the store: other layers call the named functions of the store instead.
// Thread contract: each function runs on a connection (or a statement of one) that its caller
// already holds locked.
#pragma once

#include <string>
#include <string_view>

#include "core/outbox.h"
#include "storage/db_error.h"
#include "storage/records.h"
#include "storage/statement.h"

namespace zelkor {

// The 14 outbox columns in table order, as read_outbox_entry reads them.
inline constexpr std::string_view kOutboxColumns =
    "client_uuid, business_id, device_id, user_id, kind, payload, base_version, "
    "client_created_at, status, attempts, last_error, server_id, server_version, processed_at";
// The 12 columns that read_local_document reads.
inline constexpr std::string_view kLocalDocumentColumns =
    "client_uuid, business_id, device_id, user_id, kind, local_number, payload, total, "
    "server_id, state, local_date, created_at";

// "SELECT " and kOutboxColumns followed by `rest` (from "\nFROM outbox" on).
std::string outbox_select(std::string_view rest);

// An outbox row with every column but the payload, whose stored text goes to `payload_text`
// (the entry's payload stays null): the caller parses it, outside the store's lock.
DbResult<OutboxEntry> read_outbox_entry(const Statement& row, std::string& payload_text);
DbResult<LocalDocument> read_local_document(const Statement& row);
// Inserts a new "pending" operation from the entry's identifying fields (client_uuid to
// client_created_at), with `payload_text` as its stored payload.
DbResult<void> insert_outbox_row(Connection& conn, const OutboxEntry& operation,
                                 std::string_view payload_text);

}  // namespace zelkor
