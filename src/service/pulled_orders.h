// Pulled orders: the server's orders brought by a sync pull, applied in two passes over the
// list. apply_pulled_orders carries the server's status, settled flag and id into the matching
// local order document; upsert_server_orders records every pulled order in server_orders. Both
// leave alone any order whose local document still has operations waiting to be sent or in
// conflict, so a change made offline is never overwritten by an older server state, and any
// order whose pulled "version" counts below the newest version the register knows of it
// (held_order_version), so an old page of the change log never takes an order back.
//
// Members read from a pulled order (missing or mistyped members take the fallback):
// "client_uuid" (a string not blank after trimming; required by both, used untrimmed),
// "status" (string; required by apply, "pending" for the record), "settled" (boolean, false),
// "id" (signed 64-bit integer; apply keeps the document's server id, the record takes 0),
// "total" (signed 64-bit integer, 0) and "version" (string, "").
//
// Thread contract: the thread of the sync run (the sync's or the heartbeat's), inside the run; each
// statement takes the store's lock on its own. There is no enclosing transaction: the first failure
// ends the pass and the orders before it stay written.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "storage/storage.h"

namespace zelkor {

// For each pulled order with a client uuid and a status whose local document of the business is
// an order without unsent operations: the payload's "status" and "settled" set (a payload that is
// not JSON becomes an object of just those two; valid JSON that is no object is kept as it is,
// rewritten compactly) and the server id taken from "id" when given; the document's state rule is
// applied to it in the same transaction (a creating operation's server id wins).
// When the pulled "version" counts above the newest version the register knows of the order
// (held_order_version: another device, the panel, another register changed it), the register's
// copy follows the server's: its lines (from "items", the register's line form or the server's),
// its total (from "total", else the lines') and its version, as base_version, which the next
// change of the order is based on. A copy pulled without lines takes the total alone and is
// marked (kServerTotalOnlyMember) for the row to say so. An order whose own changes still wait
// keeps its copy; the server's newer one is noted on it instead (kServerMovedMember) for the row
// to say at once, and kept (kServerCopyMember) for a refused change to come back to.
// Storage errors.
Result<void> apply_pulled_orders(Storage& store, std::int64_t business_id,
                                 const std::vector<nlohmann::json>& orders);

// The payload members the pull notes on an order: the server's newer version seen while changes
// of the register's own waited ({version, total?}, for the row), the newest copy of the server's
// the register knows ({version, total?, items?, status?, settled?}, for an edit the server
// refuses to come back to, a settlement or status change it refuses to be judged on),
// and a total taken without the lines it came with.
inline constexpr std::string_view kServerMovedMember = "server_moved";
inline constexpr std::string_view kServerCopyMember = "server_copy";
inline constexpr std::string_view kServerTotalOnlyMember = "server_total_only";

// True when the payload is marked as holding the server's total without the server's lines.
bool server_lines_missing(const nlohmann::json& payload);

// The row's sentence for an order whose copy here is not the server's newest in full (one of the
// two notes above); "" for any other order.
std::string server_note(const nlohmann::json& payload);

// Each pulled order with a client uuid whose local document has nothing unsent is upserted into
// server_orders (business, client uuid) with its id, status, total, settled, version and the
// time of writing, whether or not a local document of that uuid exists. Storage errors.
Result<void> upsert_server_orders(Storage& store, std::int64_t business_id,
                                  const std::vector<nlohmann::json>& orders);

}  // namespace zelkor
