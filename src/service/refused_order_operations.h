// Order settlements and status changes the server refused because its copy of the order had moved
// on (another device, the panel, the kitchen changed it first). Such a refusal is not final: the
// operation is judged again at once on the server's newest copy of the order, the one the same
// round's pull brought, else the one an earlier pull noted on the order while its changes waited
// (kServerCopyMember), by what it means:
// - a settlement: the server holds the order unpaid at the total that was taken here → it goes
//   again on the newest version; the server already holds it settled → the operation counts as
//   done there (duplicate), the order takes the server's copy and keeps what was taken here beside
//   it (`charged_total`, kPaidAtServerMember) for the row, the ticket and the reports to say the
//   customer paid twice; the server holds it unpaid at another total → the order takes the
//   server's copy, unsettled, with what was taken kept beside it (`charged_total`,
//   kServerUnpaidMember), and the settlement stays in conflict until the cashier settles it again
//   at the server's total (a later accepted change of the order ends the conflict);
// - a status change: goes again on the newest version while it still moves the order forward
//   from the server's status; otherwise it counts as done there (duplicate), and the order notes
//   what was dropped (kStatusDroppedMember) and takes the server's copy.
// An edit of lines is brought back elsewhere (refused_order_edits.h). A refusal judged without a
// newer copy of the order known (none that reads with its status and version) stays a conflict.
//
// Thread contract: the sync run's thread, holding the writer turn; each statement takes the
// store's lock on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "service/sync_outbox.h"
#include "storage/storage.h"

namespace zelkor {

// The payload members the judging leaves on an order: settled at the server too (true), still
// unpaid at the server's total (true), a status change dropped ({status, server_status}).
inline constexpr std::string_view kPaidAtServerMember = "paid_at_server";
inline constexpr std::string_view kServerUnpaidMember = "server_unpaid";
inline constexpr std::string_view kStatusDroppedMember = "status_dropped";

// Judges every "order.settle" and "order.status" among `entries` that this round turned into a
// conflict (`before[i]` belongs to `entries[i]`) on the order's newest copy at the server:
// `pulled` (this round's pulled orders), else the copy noted on the order. The entries are changed
// in place and written back with the orders they touch. Gives how many went back to the queue,
// to be sent on the newest version. Storage errors.
Result<std::size_t> judge_refused_order_operations(Storage& store, std::int64_t business_id,
                                                   std::span<const OutboxOutcome> before,
                                                   std::span<OutboxEntry> entries,
                                                   const std::vector<nlohmann::json>& pulled);

// The row's sentence of a status change dropped because the server had gone past it; "" for any
// other order.
std::string status_dropped_note(const nlohmann::json& payload);

}  // namespace zelkor
